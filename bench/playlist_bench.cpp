// Playlist reading on a generated M3U list (200,000 entries by default, about 50 MB, with the
// attributes real lists carry; ORV_PLAYLIST_BENCH_ENTRIES changes it).
//
// In one run: splitting the bytes into lines with memchr (the baseline: the least any line reader
// does), then the whole reader over the same bytes in the same pieces, each timed by the CPU time
// of its thread (best of three). Counters: MB/s of both, the
// reader's speed as a share of the baseline's, the peak heap the reader added while reading and
// the heap its list holds afterwards, both as a share of the list's size.

#include "services/playlist/m3u_reader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <new>
#include <string>

// Heap accounting: every operator new/delete in the process passes through here.
namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};
std::atomic<bool> tracking{false}; // on only while memory is measured, so timings pay nothing

void noteAllocation(void* p) {
    if (!p || !tracking.load(std::memory_order_relaxed))
        return;
    const long long now = liveBytes += (long long)malloc_usable_size(p);
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}
} // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    noteAllocation(p);
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size ? size : 1);
    noteAllocation(p);
    return p;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    if (!p)
        return;
    if (tracking.load(std::memory_order_relaxed))
        liveBytes -= (long long)malloc_usable_size(p);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

constexpr std::size_t kPiece = 256 * 1024; // what a network read hands over at a time

int envNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

// A provider's list: mostly live channels in country groups with ids, names, logos and a few
// with catch-up; films and series episodes from the panel's own folders.
const std::string& playlistText() {
    static const std::string text = [] {
        const int entries = envNumber("ORV_PLAYLIST_BENCH_ENTRIES", 200000);
        const char* countries[] = {"UK", "FR", "DE", "ES", "IT", "PT", "NL", "PL", "TR", "AR"};
        const char* themes[] = {"News", "Sport", "Movies", "Kids", "Music", "Documentary", "Entertainment"};
        std::string out = "#EXTM3U url-tvg=\"http://epg.provider-example.tv/xmltv.php?username=user1234&"
                          "password=pass5678\" x-tvg-url=\"https://epg.example.org/guide.xml.gz\"\n";
        out.reserve(std::size_t(entries) * 260);
        for (int i = 0; i < entries; ++i) {
            const std::string n = std::to_string(100000 + i);
            const std::string country = countries[i % 10];
            const std::string theme = themes[(i / 10) % 7];
            if (i % 10 < 7) {
                const std::string name =
                    country + ": " + theme + " Channel " + n + (i % 3 == 0 ? " FHD" : " HD");
                out += "#EXTINF:-1 tvg-id=\"" + theme + n + "." + country + "\" tvg-name=\"" + name +
                       "\" tvg-logo=\"https://logos.provider-example.tv/picons/" + country + "/" + theme + n +
                       ".png\" group-title=\"" + country + " | " + theme + "\"" +
                       (i % 5 == 0 ? " catchup=\"xc\" catchup-days=\"7\"" : "") + "," + name +
                       "\nhttp://line.provider-example.tv:8080/live/user1234/pass5678/" + n + ".ts\n";
            } else if (i % 10 < 9) {
                const std::string title = "Film " + n + " (" + std::to_string(1980 + i % 45) + ")";
                out += "#EXTINF:-1 tvg-name=\"" + title +
                       "\" tvg-logo=\"https://image.tmdb-example.org/t/p/w600_and_h900_bestv2/poster" + n +
                       ".jpg\" group-title=\"VOD | " + theme + "\"," + title +
                       "\nhttp://line.provider-example.tv:8080/movie/user1234/pass5678/" + n + ".mkv\n";
            } else {
                const std::string title = "Série " + std::to_string(i % 5000) + " S0" +
                                          std::to_string(1 + i % 9) + " E" + std::to_string(10 + i % 80);
                out += "#EXTINF:-1 tvg-name=\"" + title +
                       "\" tvg-logo=\"https://image.tmdb-example.org/t/p/w600_and_h900_bestv2/series" +
                       std::to_string(i % 5000) + ".jpg\" group-title=\"SERIES | " + theme + "\"," + title +
                       "\nhttp://line.provider-example.tv:8080/series/user1234/pass5678/" + n + ".mp4\n";
            }
        }
        return out;
    }();
    return text;
}

std::size_t splitLines(const std::string& text) {
    std::size_t lines = 0, lineBytes = 0;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        const char* p = text.data() + at;
        const char* const end = p + std::min(kPiece, text.size() - at);
        while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))) {
            ++lines;
            lineBytes += std::size_t(lf - p);
            p = lf + 1;
        }
    }
    benchmark::DoNotOptimize(lineBytes);
    return lines;
}

Playlist readAll(const std::string& text) {
    M3uReader reader;
    for (std::size_t at = 0; at < text.size(); at += kPiece)
        reader.feed(std::string_view(text).substr(at, kPiece));
    return reader.finish();
}

// CPU time of this thread: the machine may be shared, and both sides are measured alike.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

template <typename F> double bestSeconds(F&& work, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double start = threadSeconds();
        work();
        best = std::min(best, threadSeconds() - start);
    }
    return best;
}

void BM_ReadPlaylist(benchmark::State& state) {
    const std::string& text = playlistText();
    double reading = 0, splitting = 0;
    std::size_t entries = 0;
    for (auto _ : state) {
        splitting = bestSeconds([&] { benchmark::DoNotOptimize(splitLines(text)); }, 3);
        reading = bestSeconds([&] { entries = readAll(text).size(); }, 3);
    }
    const double mb = double(text.size()) / 1e6;
    state.counters["list_MB"] = mb;
    state.counters["entries"] = double(entries);
    state.counters["memchr_MBps"] = mb / splitting;
    state.counters["reader_MBps"] = mb / reading;
    state.counters["speed_vs_memchr"] = splitting / reading; // the goal: at least 0.25

    // Heap the reader adds while reading (peak) and what its list holds afterwards, beyond what
    // was held before; the goals: at most 1.5 and 0.6 of the list's size.
    tracking = true;
    const long long before = liveBytes.load();
    peakBytes = before;
    {
        Playlist list = readAll(text);
        const long long held = liveBytes.load() - before;
        state.counters["peak_added_to_list"] = double(peakBytes.load() - before) / double(text.size());
        state.counters["held_to_list"] = double(held) / double(text.size());
        state.counters["held_by_own_count_to_list"] = double(list.heldBytes()) / double(text.size());
        benchmark::DoNotOptimize(list);
    }
    tracking = false;
}

} // namespace

BENCHMARK(BM_ReadPlaylist)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
