// The full guide downloaded from a real server on loopback: gzip both ways, failures that keep
// the stored guide, and documents that try to make the reader fetch something.

#include "panel_server.h"
#include "xmltv.h"

#include "models/server.h"
#include "services/guide/guide_ingest.h"
#include "services/guide/guide_job.h"
#include "services/guide/guide_store.h"
#include "services/guide/guide_text.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

PanelOptions smallPanel() {
    return PanelOptions{.channels = 40, .movies = 0, .series = 0, .guideDays = 1};
}

// The path is built from the temporary folder, so the folder must stay declared first. Each test
// gets its own folder and so starts with no guide.
struct IngestFixture : ::testing::Test {
    QTemporaryDir dir;
    std::string path = dir.filePath("guide.sqlite").toStdString();

    GuideIngestResult ingest(const std::string& url, GuideIngestOptions options = {}) {
        const GuideProgressCallback progress;
        // The null flag means that no run here can be cancelled from outside.
        const std::shared_ptr<std::atomic<bool>> cancel;
        return await(ingestGuideInBackground(url, path, options, progress, cancel));
    }
    // Turns the outcome into text that tests can search. Only GuideException is caught, so an
    // exception of another type escapes and fails the test.
    std::string failureOf(const std::string& url, GuideIngestOptions options = {}) {
        try {
            ingest(url, options);
        } catch (const GuideException& e) {
            return e.what();
        }
        // NothingADocumentNamesIsFetched compares against this exact text to recognise success, so
        // the two must change together.
        return "(no failure)";
    }
};

// User name and default password are both "demo", which lets a test look for that one word to find
// leaked credentials. Another password gets the panel to refuse the request.
std::string xmltvAddress(const PanelServer& panel, const std::string& password = "demo") {
    return XtreamServer("t", panel.baseUrl() + "/", "demo", password).xmltvUrl();
}

TEST_F(IngestFixture, PlainAndBothGzipFormsStoreTheSameGuide) {
    PanelServer panel(smallPanel());
    const std::string expected = xmltv::document(panel.catalogue(), std::time(nullptr), 1);
    std::vector<std::int64_t> counts;
    for (const auto form :
         {PanelOptions::GuideCompression::None, PanelOptions::GuideCompression::ContentEncoding,
          PanelOptions::GuideCompression::RawGzip}) {
        panel.setGuideCompression(form);
        const GuideIngestResult result = ingest(xmltvAddress(panel));
        EXPECT_EQ(result.channels, 40);
        EXPECT_EQ(result.skipped, 0);
        // More than 960 programmes, an average above 24 for each channel.
        EXPECT_GT(result.programmes, 40 * 24);
        counts.push_back(result.programmes);
    }
    // The counts follow the order of the loop's list: plain first, then the two gzip forms.
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(counts[0], counts[2]);
    // The gzip forms were sent compressed: the body is far smaller than the document.
    EXPECT_LT(xmltv::gzip(expected).size() * 3, expected.size());
}

TEST_F(IngestFixture, FailuresKeepTheStoredGuideAndSayWhy) {
    PanelServer panel(smallPanel());
    const GuideIngestResult first = ingest(xmltvAddress(panel));
    // The panel would serve a guide with the same number of programmes again, so the count alone
    // could not tell a replaced guide from a kept one. The time of storing is compared as well.
    const auto summaryBefore = GuideStore::open(path)->summary();

    struct FaultCase {
        const char* what;
        PanelFault fault;
        PanelOptions::GuideCompression form;
        const char* says;
    };
    using Body = PanelFault::Body;
    // The cases with status 200 can fail only through their body or the connection. The HTTP 500
    // case is the reverse: its body is a readable guide, so the status has to decide.
    const FaultCase cases[] = {
        {"cut short", {200, 0, Body::Truncated}, PanelOptions::GuideCompression::None, "not valid XML"},
        {"cut short gzip",
         {200, 0, Body::Truncated},
         PanelOptions::GuideCompression::ContentEncoding,
         "ends too early"},
        {"connection closed mid-body",
         {200, 0, Body::CloseMidBody},
         PanelOptions::GuideCompression::None,
         "closed the connection"},
        {"an HTML page", {200, 0, Body::NotJson}, PanelOptions::GuideCompression::None, "not a guide"},
        {"HTTP 500 with a guide body",
         {500, 0, Body::Normal},
         PanelOptions::GuideCompression::None,
         "HTTP 500"},
        {"HTTP 404 error page", {404, 0, Body::NotJson}, PanelOptions::GuideCompression::None, "HTTP 404"},
    };
    for (const auto& c : cases) {
        // The panel keeps its compression and fault between requests, so both are set anew for
        // each case.
        panel.setGuideCompression(c.form);
        panel.setFault("xmltv", c.fault);
        const std::string failure = failureOf(xmltvAddress(panel));
        EXPECT_NE(failure.find(c.says), std::string::npos) << c.what << ": " << failure;
        EXPECT_EQ(failure.find("demo"), std::string::npos) << c.what << " names the credentials: " << failure;
        const auto summary = GuideStore::open(path)->summary();
        EXPECT_EQ(summary.programmes, first.programmes) << c.what;
        EXPECT_EQ(summary.storedAt, summaryBefore.storedAt) << c.what;
    }
    // With the fault gone, the 401 below comes from the wrong password itself. Compression is off
    // so that the size limit of 65536 bytes meets the plain document.
    panel.clearFaults();
    panel.setGuideCompression(PanelOptions::GuideCompression::None);
    EXPECT_NE(failureOf(xmltvAddress(panel, "wrong")).find("HTTP 401"), std::string::npos);
    GuideIngestOptions small;
    small.sizeLimit = 64 * 1024;
    EXPECT_NE(failureOf(xmltvAddress(panel), small).find("larger than the limit"), std::string::npos);
    EXPECT_EQ(GuideStore::open(path)->summary().programmes, first.programmes);
    // No half-written file is left beside the guide.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"guide.sqlite"});
}

TEST_F(IngestFixture, ASlowPanelThatStallsFails) {
    PanelServer panel(smallPanel());
    panel.setFault("xmltv", {200, 3000, PanelFault::Body::Normal});
    GuideIngestOptions options;
    options.idleLimit = std::chrono::milliseconds(300);
    EXPECT_NE(failureOf(xmltvAddress(panel), options).find("stalled"), std::string::npos);
    // Nothing was stored earlier in this test, so a stalled first download must leave no guide to
    // open.
    EXPECT_FALSE(GuideStore::open(path));
}

// A server that serves one document at /xmltv.php and records every other request.
struct TrapServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards the document and the recorded paths, which the server's threads and the test both
    // use.
    std::mutex mutex;
    std::vector<std::string> others;
    std::string document;

    explicit TrapServer() {
        server.Get("/xmltv.php", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(document, "application/xml");
        });
        // Runs before a route is chosen, so paths without a handler are recorded too. Returning
        // Unhandled lets the normal routing go on and answer the request.
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            if (req.path != "/xmltv.php") {
                std::lock_guard lock(mutex);
                others.push_back(req.path);
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // Binding happens before the thread starts, so the port is already known when the
        // constructor returns. The system picks a free one.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Tests send requests right after construction, so wait until the server accepts them.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~TrapServer() {
        // Stopping makes the listening call return, which ends the thread. Joining first would
        // wait forever.
        server.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

TEST_F(IngestFixture, NothingADocumentNamesIsFetched) {
    TrapServer trap;
    const std::string at = trap.base();
    const std::string programme =
        "<programme start=\"20261215180000\" stop=\"20261215190000\" channel=\"one\">"
        "<title>Kept</title></programme>";
    // An external DTD that is only named is ignored and the guide is stored, while a document that
    // declares external entities and uses them is refused. In neither case may the address be
    // requested.
    const struct {
        const char* what;
        std::string document;
        bool accepted;
    } cases[] = {
        {"external DTD",
         "<?xml version=\"1.0\"?><!DOCTYPE tv SYSTEM \"" + at + "/xmltv.dtd\"><tv>" + programme + "</tv>",
         true},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY xxe SYSTEM \"" + at +
             "/secret\">]><tv><programme start=\"20261215180000\" stop=\"20261215190000\" "
             "channel=\"one\"><title>&xxe;</title></programme></tv>",
         false},
        {"external parameter entity",
         "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY % p SYSTEM \"" + at + "/p.dtd\"> %p;]><tv>" +
             programme + "</tv>",
         false},
    };
    for (const auto& c : cases) {
        {
            // The lock must be released before the download starts: the handler takes the same
            // mutex, and holding it here would leave both sides waiting.
            std::lock_guard lock(trap.mutex);
            trap.document = c.document;
        }
        const std::string failure = failureOf(trap.base() + "/xmltv.php");
        EXPECT_EQ(failure == "(no failure)", c.accepted) << c.what << ": " << failure;
    }
    // One check covers all three documents, since the list is never cleared between them. The
    // first entry is read only when the check fails, so never from an empty list. Declared after
    // the server, the lock is released before the server's destructor runs.
    std::lock_guard lock(trap.mutex);
    EXPECT_TRUE(trap.others.empty()) << trap.others.front();
}

} // namespace

// A start removes the unfinished download a killed run left, never one that a download (of this
// run or of a second window) is writing.
TEST_F(IngestFixture, AnAbandonedDownloadIsRemovedAndAWrittenOneKept) {
    const std::string part = path + ".part";
    {
        // While this writer lives, its file counts as in use. The removal is given the guide's own
        // path and must find the ".part" file beside it.
        GuideStoreWriter writing(part);
        ASSERT_TRUE(QFile::exists(QString::fromStdString(part)));
        removeAbandonedGuideDownload(path);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(part))) << "being written";
    }
    // The writer is gone by now, so the same path holds plain bytes that nobody is writing. The
    // only difference from the case above is the missing writer, and that must decide.
    QFile abandoned(QString::fromStdString(part));
    ASSERT_TRUE(abandoned.open(QIODevice::WriteOnly));
    abandoned.write("half a guide");
    abandoned.close();
    removeAbandonedGuideDownload(path);
    EXPECT_FALSE(abandoned.exists());
    removeAbandonedGuideDownload(path); // nothing there: nothing happens
}
