// The full guide on a generated XMLTV document (900 channels x 14 days by default, about 120 MB;
// ORV_GUIDE_BENCH_CHANNELS and ORV_GUIDE_BENCH_DAYS change it).
//
// In one run: expat alone parses the file (the baseline), then the whole ingest (UTF-8 mending,
// expat, the reading rules, the indexed store and its search index) reads the same file. Counters:
// MB/s of both, the ingest's ratio to expat alone (wall clock and CPU time), the peak memory the
// ingest added, and the median time of a grid window query (50 channels x 4 hours) and of a
// title plus word search.

#include "catalogue.h"
#include "xmltv.h"

#include "services/guide/guide_reader.h"
#include "services/guide/guide_store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Also bounds the piece length given to XML_Parse, which takes an int, so the cast there loses
// nothing.
constexpr std::size_t kChunk = 256 * 1024;

// An unset or empty variable gives the fallback. Other text goes through atoi, so "30" gives 30,
// and text that starts with no number gives 0 rather than the fallback.
int envNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

// Input shared by the benchmarks, and the place of the store file the ingest leaves for the
// queries. dir comes first because both paths are initialised from it; it is also destroyed last
// and removes the generated files.
struct Fixture {
    QTemporaryDir dir;
    std::string xmlPath = dir.filePath("guide.xml").toStdString();
    std::string storePath = dir.filePath("guide.sqlite").toStdString();
    std::size_t bytes = 0;
    long long now = 0;
    Catalogue catalogue;

    Fixture() {
        CatalogueOptions options;
        options.channels = envNumber("ORV_GUIDE_BENCH_CHANNELS", 900);
        options.movies = options.series = 0;
        catalogue = Catalogue::generate(options);
        now = 1797357600; // a fixed day, so runs compare
        std::ofstream out(xmlPath, std::ios::binary);
        xmltv::write(catalogue, now, envNumber("ORV_GUIDE_BENCH_DAYS", 14) - 1, [&](std::string_view piece) {
            out.write(piece.data(), std::streamsize(piece.size()));
            bytes += piece.size();
        });
    }
};

// Generated on the first call. The benchmarks call this ahead of their loops, so writing the
// document is in no measured time.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The views passed to feed point into one buffer that the next fread overwrites, so feed has to
// use or copy a piece before it returns. Pieces end at byte counts, so a tag or a UTF-8 character
// may be split between two.
template <typename Feed> void readFile(const std::string& path, Feed feed) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<char> buffer(kChunk);
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        feed(std::string_view(buffer.data(), n));
    std::fclose(file);
}

// Matches field at the start of a line, so the callers include the colon; atol then skips the
// blanks and stops at the unit: "VmRSS:   5120 kB" gives 5120. A field that is not found gives 0.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// Writing 5 to clear_refs makes Linux set VmHWM back to the current resident size. Without it the
// peak would still include the document's generation and earlier benchmarks.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Left by BM_ExpatAlone as the numerators of the later ratios, which come out as 0 when that
// benchmark has not run.
double expatSeconds = 0, expatCpuSeconds = 0;

// CPU time of this process: on a shared machine it varies less than the wall clock.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_ExpatAlone(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const double cpuStart = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        XML_Parser parser = XML_ParserCreate(nullptr);
        long elements = 0;
        XML_SetUserData(parser, &elements);
        XML_SetElementHandler(
            parser, [](void* d, const XML_Char*, const XML_Char**) { ++*static_cast<long*>(d); }, nullptr);
        readFile(f.xmlPath,
                 [&](std::string_view piece) { XML_Parse(parser, piece.data(), int(piece.size()), 0); });
        // readFile does not tell which piece is the last, so an empty final call tells expat that
        // the document has ended.
        XML_Parse(parser, nullptr, 0, 1);
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(elements);
        expatSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        expatCpuSeconds = cpuSeconds() - cpuStart;
        state.SetIterationTime(expatSeconds);
    }
    state.counters["MB"] = double(f.bytes) / 1e6;
    state.counters["MB_per_s"] = double(f.bytes) / 1e6 / expatSeconds;
}

// The reading rules with nothing stored: what the store adds is the difference.
void BM_ReadWithoutStore(benchmark::State& state) {
    struct Discard : GuideSink {
        std::uint64_t programmes = 0;
        void channel(const GuideChannel&) override {}
        void programme(const GuideProgramme&) override { ++programmes; }
    };
    Fixture& f = fixture();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Discard sink;
        GuideReader reader(sink);
        readFile(f.xmlPath, [&](std::string_view piece) { reader.feed(piece); });
        reader.finish();
        benchmark::DoNotOptimize(sink.programmes);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    // Below 1 means slower than expat: 2 s for expat and 5 s here give 0.4.
    state.counters["ratio_vs_expat"] = expatSeconds / seconds;
}

// Times the whole path: pieces go through the reader into a writer on a .part file, complete()
// finishes the store, and the file then takes its final name, where the query benchmarks open it.
void BM_IngestIntoStore(benchmark::State& state) {
    Fixture& f = fixture();
    double seconds = 0, cpu = 0, completeSeconds = 0;
    std::chrono::steady_clock::time_point indexStart;
    long peakAddedKb = 0;
    std::uint64_t programmes = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKb("VmRSS:");
        const double cpuStart = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        {
            // The block destroys reader and writer before the file they wrote is moved.
            GuideStoreWriter writer(f.storePath + ".part");
            GuideReader reader(writer);
            readFile(f.xmlPath, [&](std::string_view piece) { reader.feed(piece); });
            reader.finish();
            // complete_s runs from here, after the reader has finished, to the end of the move, so
            // it also includes the destruction of reader and writer.
            indexStart = std::chrono::steady_clock::now();
            programmes = std::uint64_t(writer.complete(std::int64_t(reader.stats().skipped), 0).programmes);
        }
        replaceGuideFile(f.storePath + ".part", f.storePath);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        completeSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - indexStart).count();
        cpu = cpuSeconds() - cpuStart;
        // Both values are in kB, hence the division by 1024 below: 51200 kB is reported as 50.
        peakAddedKb = statusKb("VmHWM:") - before;
        state.SetIterationTime(seconds);
    }
    state.counters["MB_per_s"] = double(f.bytes) / 1e6 / seconds;
    state.counters["ratio_vs_expat"] = expatSeconds / seconds;
    state.counters["cpu_ratio_vs_expat"] = expatCpuSeconds / cpu;
    state.counters["complete_s"] = completeSeconds;
    state.counters["peak_added_MB"] = double(peakAddedKb) / 1024.0;
    state.counters["programmes"] = double(programmes);
}

void BM_WindowQuery50x4h(benchmark::State& state) {
    Fixture& f = fixture();
    const auto store = GuideStore::open(f.storePath);
    std::vector<std::string> keys;
    for (const auto& c : store->channels())
        keys.push_back(c.key);
    std::vector<double> times;
    std::size_t offset = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::size_t rows = 0;
        // Each iteration takes the next 50 channels and wraps at the end: with 900 channels,
        // iteration 19 starts at the first key again. The window runs from 18 to 22 hours after
        // now.
        for (std::size_t i = 0; i < 50; ++i)
            rows +=
                store->window(keys[(offset + i) % keys.size()], f.now + 18 * 3600, f.now + 22 * 3600).size();
        benchmark::DoNotOptimize(rows);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        times.push_back(t);
        state.SetIterationTime(t);
        offset += 50;
    }
    // The median is read by position, so the times must be sorted; of 200, index 100 is the upper
    // of the two middle values.
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000.0;
}

void BM_TitleSearch(benchmark::State& state) {
    Fixture& f = fixture();
    const auto store = GuideStore::open(f.storePath);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store->searchTitles("cafe", 50));
        benchmark::DoNotOptimize(store->searchWords("cafe", 50, f.now));
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        times.push_back(t);
        state.SetIterationTime(t);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000.0;
}

} // namespace

// Registration order is run order, and it matters: expat sets the times used in the ratios, and
// the ingest leaves the store that the two queries open. UseManualTime makes the report use the
// values given to SetIterationTime.
BENCHMARK(BM_ExpatAlone)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWithoutStore)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IngestIntoStore)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowQuery50x4h)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleSearch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
