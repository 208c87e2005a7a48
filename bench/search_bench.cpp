// Search filter pass over a large panel: 20,000 channels, 100,000 movies and 15,000 series.
//
// Each benchmark times one filter pass (at most 20 matches per kind, catalogue order) with the
// names lower-cased once up front (NameIndex), and, in the same run, the naive pass that
// lower-cases every name at every keystroke. Counters: median milliseconds per pass of both and
// their ratio.

#include "screens/search_index.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

struct Catalogues {
    std::vector<std::string> channels, movies, series;
};

// Names shaped like real panels: country prefixes, quality tags, years, a share of accented text.
Catalogues generate(std::uint64_t seed) {
    // One engine feeds every draw, so a fixed seed repeats the same catalogues, and adding or
    // removing a draw changes the names after it.
    std::mt19937_64 rng(seed);
    // Takes the array by reference so that std::size still knows its length, and returns a
    // std::string because two char pointers cannot be joined with +.
    auto pick = [&](const auto& list) { return std::string(list[rng() % std::size(list)]); };
    static const char* prefixes[] = {
        "UK: ", "US| ", "DE: ", "FR| ", "ES: ", "PT: ", "IT| ", "NL: ", "AR| ", "TR: "};
    static const char* networks[] = {"BBC One",
                                     "ESPN",
                                     "Sky Sport",
                                     "Canal+",
                                     "RTL",
                                     "TF1",
                                     "Eurosport",
                                     "Discovery",
                                     "National Geographic",
                                     "Cartoon Network",
                                     "CNN",
                                     "Al Jazeera",
                                     "Rai Uno",
                                     "Antena 3",
                                     "SIC Notícias",
                                     "Fox News",
                                     "HBO",
                                     "MTV",
                                     "Nickelodeon",
                                     "Télé Québec",
                                     "ZDF",
                                     "Arte",
                                     "Movistar Fútbol",
                                     "Disney Channel"};
    static const char* tags[] = {"", " HD", " FHD", " 4K", " SD", " HEVC", " +1", " (Backup)"};
    static const char* words[] = {"Silent", "Harbor",  "Crown",  "Shadows", "Last",   "Summer",    "City",
                                  "Night",  "River",   "Storm",  "Empire",  "Secret", "Garden",    "Broken",
                                  "Glass",  "Wolf",    "Golden", "Hour",    "Winter", "Road",      "Dragon",
                                  "Lost",   "Kingdom", "Echo",   "Café",    "Mañana", "Großstadt", "Été",
                                  "Legacy", "Fire",    "Ocean",  "Dream"};
    Catalogues c;
    c.channels.reserve(20000);
    // About two channels in three get a number from 1 to 9, which gives names such as "UK: ESPN 3
    // HD"; the empty tag adds nothing.
    for (int i = 0; i < 20000; ++i)
        c.channels.push_back(pick(prefixes) + pick(networks) +
                             (rng() % 3 ? " " + std::to_string(1 + rng() % 9) : "") + pick(tags));
    // About three titles in four start with "The ", and a word may repeat. Two words give, for
    // example, "The Silent Harbor".
    auto title = [&](int words_) {
        std::string t = rng() % 4 ? "The " : "";
        for (int w = 0; w < words_; ++w)
            t += (w ? " " : "") + pick(words);
        return t;
    };
    c.movies.reserve(100000);
    // One to three words, a year from 1960 to 2024 (1960 plus at most 64), and the subtitle tag on
    // about one movie in five.
    for (int i = 0; i < 100000; ++i)
        c.movies.push_back(title(1 + int(rng() % 3)) + " (" + std::to_string(1960 + rng() % 65) + ")" +
                           (rng() % 5 ? "" : " [MULTI-SUB]"));
    c.series.reserve(15000);
    for (int i = 0; i < 15000; ++i)
        c.series.push_back(title(1 + int(rng() % 3)) + (rng() % 4 ? "" : " (US)"));
    return c;
}

const Catalogues& catalogues() {
    static const Catalogues c = generate(1);
    return c;
}

struct Indexes {
    NameIndex channels, movies, series;
};

// Built on the first call. The initialiser calls catalogues(), so the catalogues exist before the
// indexes and are destroyed after them. The views returned by name point into those strings, which
// stay in place for as long as the indexes live.
const Indexes& indexes() {
    static const Indexes i = [] {
        auto name = [](const std::string& s) { return std::string_view(s); };
        const auto& c = catalogues();
        return Indexes{NameIndex::build(c.channels, name), NameIndex::build(c.movies, name),
                       NameIndex::build(c.series, name)};
    }();
    return i;
}

// The query is lower-cased because the names in the index already are. The result is a count, at
// most 60 over the three kinds.
std::size_t indexedPass(const std::string& query) {
    const std::string k = lowerText(query);
    const auto& i = indexes();
    return i.channels.firstMatches(k, 20).size() + i.movies.firstMatches(k, 20).size() +
           i.series.firstMatches(k, 20).size();
}

// What a straightforward scan does: lower-case each name, test, stop a kind at its 20th match.
std::size_t naivePass(const std::string& query) {
    const std::string k = lowerText(query);
    std::size_t total = 0;
    for (const auto* list : {&catalogues().channels, &catalogues().movies, &catalogues().series}) {
        std::size_t found = 0;
        for (const auto& name : *list) {
            // found rises only on a match, and the 20th ends this kind. A query without matches
            // costs most: "zzqx" is in no name, so all 135,000 are lower-cased.
            if (lowerText(name).find(k) != std::string::npos && ++found == 20)
                break;
        }
        total += found;
    }
    return total;
}

// Takes a copy because it sorts. An even count gives the upper middle value: {4, 1, 3, 2} gives 3.
// No values give 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <typename F> double timeMs(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(f());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// BM_FilterPass picks one by index. They differ in how far a pass must scan: "e" reaches 20
// matches quickly, "zzqx" reads everything. " hd" keeps its leading space, so it matches " HD" but
// not " FHD".
const char* const queries[] = {"news", "the", "sport 3", "café", "zzqx", "summer storm", " hd", "e"};

void BM_FilterPass(benchmark::State& state) {
    const std::string query = queries[state.range(0)];
    // Builds the indexes now, so that the first timed pass does not include it.
    indexes();
    std::vector<double> fast, slow;
    for (auto _ : state) {
        fast.push_back(timeMs([&] { return indexedPass(query); }));
        // The naive pass runs right after the indexed one but outside the benchmark's own time;
        // its figure comes from timeMs.
        state.PauseTiming();
        slow.push_back(timeMs([&] { return naivePass(query); }));
        state.ResumeTiming();
    }
    // Compares the number of matches, not which names matched. Both passes stop at 20 per kind, so
    // their totals must be equal.
    if (indexedPass(query) != naivePass(query))
        state.SkipWithError("indexed and naive passes disagree");
    state.SetLabel("\"" + query + "\"");
    state.counters["indexed_median_ms"] = median(fast);
    state.counters["naive_median_ms"] = median(slow);
    state.counters["speedup"] = median(slow) / std::max(median(fast), 1e-9);
}
// DenseRange includes both ends, so 0 to 7 covers the eight queries.
BENCHMARK(BM_FilterPass)
    ->DenseRange(0, std::size(queries) - 1)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// The whole mix of queries, one after the other, as a user typing different words would.
void BM_FilterPassMix(benchmark::State& state) {
    indexes();
    std::vector<double> fast, slow;
    for (auto _ : state) {
        for (const char* q : queries) {
            const std::string query = q;
            fast.push_back(timeMs([&] { return indexedPass(query); }));
            state.PauseTiming();
            slow.push_back(timeMs([&] { return naivePass(query); }));
            state.ResumeTiming();
        }
    }
    // Medians over 160 times, 20 rounds of 8 queries, so they show a middling query rather than
    // the slowest.
    state.counters["indexed_median_ms"] = median(fast);
    state.counters["naive_median_ms"] = median(slow);
    state.counters["speedup"] = median(slow) / std::max(median(fast), 1e-9);
}
BENCHMARK(BM_FilterPassMix)->Iterations(20)->Unit(benchmark::kMillisecond);

// Building the index once, when the catalogues arrive (done off the UI thread).
void BM_BuildIndexes(benchmark::State& state) {
    auto name = [](const std::string& s) { return std::string_view(s); };
    const auto& c = catalogues();
    for (auto _ : state) {
        // Built and destroyed inside the loop, so the reported time includes freeing the indexes.
        // The catalogues were fetched before the loop, which keeps their generation out of it.
        Indexes i{NameIndex::build(c.channels, name), NameIndex::build(c.movies, name),
                  NameIndex::build(c.series, name)};
        benchmark::DoNotOptimize(i);
    }
}
BENCHMARK(BM_BuildIndexes)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
