// Every answer has a size limit in bytes: an answer that never ends, one that announces too much and
// a small compressed answer that unpacks to far more than the limit all end the request at once
// with "Answer too large (over N MB)", not with a time-out.
#include "core/errors.h"
#include "services/firebase_config_service.h"
#include "services/guide/guide_ingest.h"
#include "services/http.h"
#include "services/xtream_api.h"
#include "support/await.h"

#include <QProcess>
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr qint64 MB = answer_limits::megabyte;

// 64 MB of zeros, gzip-compressed to some 64 KB.
std::string gzipBomb() {
    QProcess gzip;
    gzip.start(QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("head -c 67108864 /dev/zero | gzip -c")});
    if (!gzip.waitForFinished(60000))
        return {};
    return gzip.readAllStandardOutput().toStdString();
}

class OversizedAnswers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bomb = new std::string(gzipBomb());
        server = new httplib::Server;
        // An answer that never ends: pieces of 64 KB until the client goes away.
        server->Get("/endless.*", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                static const std::string piece(64 * 1024, ' ');
                return sink.write(piece.data(), piece.size());
            });
        });
        server->Get("/announced", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(2 * MB, ' '), "application/json");
        });
        server->Get("/bomb", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(*bomb, "application/octet-stream"); // a type the server never compresses itself
        });
        server->Get("/fits", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(MB - 2, ' ') + "[]", "application/json");
        });
        // The configuration document service, answering without end.
        server->Get(R"(/v1/projects/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                static const std::string piece(64 * 1024, ' ');
                return sink.write(piece.data(), piece.size());
            });
        });
        port = server->bind_to_any_port("127.0.0.1");
        thread = new std::thread([] { server->listen_after_bind(); });
    }
    static void TearDownTestSuite() {
        server->stop();
        thread->join();
        delete thread;
        delete server;
        delete bomb;
    }
    static QString at(const std::string& path) { return QString::fromStdString(base() + path); }
    static std::string base() { return "http://127.0.0.1:" + std::to_string(port); }

    // The text form a request ends with; "" when it succeeds. A time-out fails the test.
    template <typename T> static std::string failureOf(QCoro::Task<T>&& task) {
        try {
            await(std::move(task));
        } catch (const TimeoutException& e) {
            ADD_FAILURE() << "timed out instead: " << errorText(e);
            return errorText(e);
        } catch (const std::exception& e) {
            return errorText(e);
        }
        return {};
    }

    static inline std::string* bomb = nullptr;
    static inline httplib::Server* server = nullptr;
    static inline std::thread* thread = nullptr;
    static inline int port = 0;
};

} // namespace

TEST_F(OversizedAnswers, EndAtOnceWithTheLimitInTheirText) {
    ASSERT_GT(bomb->size(), 1000u);
    ASSERT_LT(bomb->size(), size_t(MB)); // the compressed answer itself is under the limit
    HttpClient http;
    for (const char* path : {"/endless", "/announced", "/bomb"})
        EXPECT_EQ(failureOf(http.get(at(path), 60s, {}, MB)), "Exception: Answer too large (over 1 MB)")
            << path;
    // An answer within the limit is read whole.
    EXPECT_EQ(await(http.get(at("/fits"), 60s, {}, MB)).body.size(), size_t(MB));
    // The client's own limit holds for requests that name none.
    http.setMaxAnswerBytes(2 * MB);
    EXPECT_EQ(failureOf(http.get(at("/endless"), 60s)), "Exception: Answer too large (over 2 MB)");
}

TEST_F(OversizedAnswers, PanelClientAndConfigurationHaveTheirOwnLimits) {
    auto api = std::make_shared<XtreamApi>(XtreamServer("Panel", base() + "/endless", "viewer", "pw"));
    api->setTimeLimits(60s, 60s);
    api->setAnswerLimit(3 * MB);
    EXPECT_EQ(failureOf(api->getLiveStreams()), "Exception: Answer too large (over 3 MB)");
    EXPECT_EQ(failureOf(api->login()), "Exception: Answer too large (over 3 MB)");

    const FirebaseConfigService config({base(), "demo", "key"}, 60s);
    EXPECT_EQ(failureOf(config.fetchConfig()), "Exception: Answer too large (over 4 MB)");
}

TEST(AnswerLimitSetting, ComesFromTheEnvironmentOrTheCommandLine) {
    struct Case {
        QStringList arguments;
        long long panelMb, guideMb;
    };
    const Case cases[] = {
        {{"orv"}, 512, 2048},
        {{"orv", "--panel-answer-limit-mb", "64"}, 64, 2048},
        {{"orv", "--panel-answer-limit-mb=1024", "--guide-limit-mb", "100"}, 1024, 100},
        {{"orv", "--guide-limit-mb=4096"}, 512, 4096},
        // Nonsense keeps the default.
        {{"orv", "--panel-answer-limit-mb=-3", "--guide-limit-mb=0"}, 512, 2048},
        {{"orv", "--panel-answer-limit-mb", "lots", "--guide-limit-mb", "many"}, 512, 2048},
    };
    for (const auto& c : cases) {
        const ConfigSettings settings = ConfigSettings::fromArguments(c.arguments);
        EXPECT_EQ(settings.panelAnswerLimitMb, c.panelMb) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(settings.guideLimitMb, c.guideMb) << c.arguments.join(' ').toStdString();
    }
    // The guide download takes its limit from the settings in force.
    const ConfigSettings before = currentConfigSettings();
    setCurrentConfigSettings(ConfigSettings::fromArguments({"orv", "--guide-limit-mb=3"}));
    EXPECT_EQ(GuideIngestOptions{}.sizeLimit, 3u << 20);
    setCurrentConfigSettings(before);
}
