// Decoding a catalogue of 100,000 movies into VodItems: the client's decoder (simdjson DOM on a
// reused parser, the lenient reading rules) against a baseline on QJsonDocument applying the same
// rules, in one run. Counters: MB/s of panel JSON for each and their ratio, and the heap held by
// the decoded list against the size of the JSON.
#include "catalogue.h"
#include "core/panel_json.h"
#include "heap_meter.h"
#include "services/http.h"
#include "services/xtream_api.h"
#include "services/xtream_decode.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kMovies = 100000;

const QByteArray& panelAnswer() {
    static const QByteArray body = [] {
        CatalogueOptions options;
        options.seed = 1;
        options.channels = 10;
        options.movies = kMovies;
        options.series = 10;
        const Catalogue catalogue = Catalogue::generate(options);
        const std::string json = panel_answers::vodStreamsJson(catalogue, "http://127.0.0.1:8080");
        return QByteArray(json.data(), qsizetype(json.size()));
    }();
    return body;
}

// The client's path for a list answer, as its worker runs it: charset check, simdjson, records.
std::vector<VodItem> decodeReal(const QByteArray& body) {
    return xtream_decode::list<VodItem>(xtream_decode::parseBody(body, "application/json"));
}

// ---- Baseline: the same rules over QJsonDocument ----------------------------------------------

std::string textForm(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().toStdString();
    case QJsonValue::Double: {
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return std::to_string(v.toLongLong());
        return panel_json::realText(value.toDouble());
    }
    case QJsonValue::Bool:
        return value.toBool() ? "true" : "false";
    case QJsonValue::Array:
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
    case QJsonValue::Object:
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
    default:
        return "null";
    }
}

std::optional<std::string> optionalText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return textForm(value);
}

std::vector<VodItem> decodeBaseline(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(error.errorString().toStdString());
    std::vector<VodItem> records;
    if (!document.isArray())
        return records;
    const QJsonArray array = document.array();
    records.reserve(size_t(array.size()));
    for (const QJsonValue element : array) {
        if (!element.isObject())
            throw std::runtime_error("list element is not a JSON object");
        const QJsonObject movie = element.toObject();
        const auto id = optionalText(movie, "stream_id");
        records.emplace_back(
            id ? panel_json::parseInteger(*id).value_or(0) : 0, optionalText(movie, "name").value_or(""),
            optionalText(movie, "stream_icon").value_or(""),
            optionalText(movie, "container_extension").value_or("mp4"), optionalText(movie, "rating"));
    }
    return records;
}

double megabytes(const QByteArray& body) {
    return double(body.size()) / 1e6;
}

// CPU time of this thread: the machine is shared, and wall time would measure the neighbours.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

template <typename Decode> double secondsPerDecode(Decode decode, int rounds) {
    const double start = threadSeconds();
    for (int i = 0; i < rounds; ++i)
        benchmark::DoNotOptimize(decode(panelAnswer()));
    return (threadSeconds() - start) / rounds;
}

void BM_DecodeVodSimdjson(benchmark::State& state) {
    const QByteArray& body = panelAnswer();
    if (decodeReal(body).size() != size_t(kMovies))
        state.SkipWithError("wrong record count");
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeReal(body));
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["json_MB"] = megabytes(body);
}

void BM_DecodeVodQJsonBaseline(benchmark::State& state) {
    const QByteArray& body = panelAnswer();
    const auto expected = decodeReal(body);
    const auto got = decodeBaseline(body);
    for (size_t i = 0; i < expected.size(); ++i)
        // QJsonDocument keeps no difference between 6 and 6.0, so a whole real rating reads as an integer.
        if (!(got.at(i) == expected[i]) &&
            got[i].rating().value_or("") + ".0" != expected[i].rating().value_or("")) {
            state.SkipWithError(("the baseline reads movie " + std::to_string(i) +
                                 " differently: " + got[i].name() + " / " + expected[i].name() + " " +
                                 got[i].rating().value_or("-") + " / " + expected[i].rating().value_or("-"))
                                    .c_str());
            return;
        }
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeBaseline(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}

// Both decoders timed in one benchmark, alternating, so the ratio compares like with like.
void BM_CompareAndMemory(benchmark::State& state) {
    const QByteArray& body = panelAnswer();
    double real = 0, baseline = 0;
    for (auto _ : state) {
        real = secondsPerDecode(decodeReal, 3);
        baseline = secondsPerDecode(decodeBaseline, 3);
    }
    state.counters["simdjson_MBps"] = megabytes(body) / real;
    state.counters["qjson_MBps"] = megabytes(body) / baseline;
    state.counters["speedup"] = baseline / real;

    // Heap held by the decoded list, and the peak while decoding, both beyond what was held before.
    decodeReal(body); // the thread's parser keeps its buffers between answers, as a worker's does
    HeapMeter heap;
    auto list = decodeReal(body);
    const long long held = heap.added();
    const long long peak = heap.peakAdded();
    state.counters["list_MB"] = double(held) / 1e6;
    state.counters["list_to_json"] = double(held) / double(body.size());
    state.counters["decode_peak_MB"] = double(peak) / 1e6;
    benchmark::DoNotOptimize(list);

    heap.restart();
    auto baselineList = decodeBaseline(body);
    state.counters["qjson_decode_peak_MB"] = double(heap.peakAdded()) / 1e6;
    benchmark::DoNotOptimize(baselineList);
}

} // namespace

BENCHMARK(BM_DecodeVodSimdjson)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeVodQJsonBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CompareAndMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
