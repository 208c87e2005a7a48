// orv-cli's guide commands end to end against the demo panel: sync, window and search, and the
// answers before any guide is stored and after a failed sync.

#include "panel_server.h"
#include "support/build_programs.h"
#include "support/test_panel.h"

#include "services/guide/guide_time.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace {

struct CliRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;
    std::string error;
};

struct GuideCli : ::testing::Test {
    PanelServer panel{liveOnlyPanel(30, 2)};
    QTemporaryDir dir;

    CliRun cli(QStringList arguments) {
        QFile password(dir.filePath("password"));
        password.open(QIODevice::WriteOnly);
        password.write("demo\n");
        password.close();
        QStringList all = {"--url",
                           QString::fromStdString(panel.baseUrl()),
                           "--username",
                           "demo",
                           "--password-file",
                           password.fileName(),
                           "--data-dir",
                           dir.filePath("data"),
                           "guide"};
        all += arguments;
        QProcess process;
        process.start(orvCliProgram(), all);
        EXPECT_TRUE(process.waitForFinished(60000));
        CliRun run;
        run.exitCode = process.exitCode();
        run.error = process.readAllStandardError().toStdString();
        for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                run.lines.push_back(nlohmann::json::parse(line.toStdString()));
        return run;
    }
};

TEST_F(GuideCli, BeforeAnyGuideWindowAndSearchSayNoGuide) {
    for (const QStringList& arguments :
         {QStringList{"window", "ch1.demo", "2026-12-15T18:00:00Z", "2026-12-15T20:00:00Z"},
          QStringList{"search", "news"}}) {
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.error, "No guide stored yet\n");
        EXPECT_TRUE(run.lines.empty());
    }
}

TEST_F(GuideCli, SyncThenWindowAndSearch) {
    const CliRun synced = cli({"sync"});
    ASSERT_EQ(synced.exitCode, 0) << synced.error;
    ASSERT_EQ(synced.lines.size(), 1u);
    EXPECT_EQ(synced.lines[0]["channels"], 30);
    EXPECT_EQ(synced.lines[0]["skipped"], 0);
    const int programmes = synced.lines[0]["programmes"];
    EXPECT_GT(programmes, 30 * 24);

    // A channel of the catalogue with a guide id, over the next four hours (ids match ignoring case).
    const auto& channel = *std::find_if(panel.catalogue().channels.begin(), panel.catalogue().channels.end(),
                                        [](const ChannelRecord& c) { return !c.epgChannelId.empty(); });
    const long long now = std::time(nullptr);
    const std::string from = guide_time::isoUtc(now), to = guide_time::isoUtc(now + 4 * 3600);
    QString id = QString::fromStdString(channel.epgChannelId).toUpper();
    const CliRun window = cli({"window", " " + id, QString::fromStdString(from), QString::fromStdString(to)});
    ASSERT_EQ(window.exitCode, 0) << window.error;
    const auto expected = panel.catalogue().schedule(channel, (now / 86400 - 1) * 86400, now + 4 * 3600);
    std::vector<std::string> wanted, got;
    for (const auto& e : expected)
        if (e.stop > now && e.start < now + 4 * 3600)
            wanted.push_back(guide_time::isoUtc(e.start) + " " + e.title);
    for (const auto& line : window.lines) {
        EXPECT_EQ(line["channel"], channel.epgChannelId);
        EXPECT_EQ(line.size(), 5u);
        got.push_back(line["start"].get<std::string>() + " " + line["title"].get<std::string>());
    }
    EXPECT_EQ(got, wanted);

    // Accents and case are ignored; results by start; 50 by default, --limit otherwise.
    const CliRun cafe = cli({"search", "CAFE DA MANHA"});
    ASSERT_EQ(cafe.exitCode, 0) << cafe.error;
    ASSERT_FALSE(cafe.lines.empty());
    EXPECT_LE(cafe.lines.size(), 50u);
    for (std::size_t i = 0; i < cafe.lines.size(); ++i) {
        EXPECT_EQ(cafe.lines[i]["title"], "Café da Manhã");
        if (i > 0)
            EXPECT_LE(cafe.lines[i - 1]["start"].get<std::string>(),
                      cafe.lines[i]["start"].get<std::string>());
    }
    EXPECT_EQ(cli({"search", "é", "--limit", "3"}).lines.size(), 3u);
    // '%' and '_' are plain characters: no title holds them.
    for (const char* literal : {"%", "_", "Caf_"}) {
        const CliRun none = cli({"search", literal});
        EXPECT_EQ(none.exitCode, 0);
        EXPECT_TRUE(none.lines.empty()) << literal;
    }
    // A channel the guide does not know: nothing, and success.
    const CliRun unknown = cli({"window", "nope", QString::fromStdString(from), QString::fromStdString(to)});
    EXPECT_EQ(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.lines.empty());

    // A failed sync says why on one line and leaves the stored guide as it was.
    panel.setFault("xmltv", {500, 0, PanelFault::Body::Normal});
    const CliRun failed = cli({"sync"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(std::count(failed.error.begin(), failed.error.end(), '\n'), 1) << failed.error;
    EXPECT_NE(failed.error.find("HTTP 500"), std::string::npos);
    EXPECT_EQ(cli({"search", "CAFE DA MANHA"}).lines.size(), cafe.lines.size());
}

// The panel doctor keeps the application's rule for the data folder, whatever the umask: the
// folder it creates is 0700, what it writes there 0600, and a folder left looser is brought in line.
TEST_F(GuideCli, TheDataFolderIsPrivateWhateverTheUmask) {
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    const mode_t previous = ::umask(022); // the child program inherits it, as from a shell
    const CliRun synced = cli({"sync"});
    ::umask(previous);
    ASSERT_EQ(synced.exitCode, 0) << synced.error;
    const QString data = dir.filePath("data");
    EXPECT_EQ(modeOf(data), 0700u);
    const QStringList files = QDir(data).entryList(QDir::Files);
    ASSERT_TRUE(files.contains("guide.sqlite")) << files.join(' ').toStdString();
    for (const QString& name : files)
        EXPECT_EQ(modeOf(QDir(data).filePath(name)), 0600u) << name.toStdString();

    ::chmod(QFile::encodeName(data).constData(), 0755);
    ::chmod(QFile::encodeName(QDir(data).filePath("guide.sqlite")).constData(), 0644);
    EXPECT_EQ(cli({"search", "news"}).exitCode, 0);
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(QDir(data).filePath("guide.sqlite")), 0600u);
}

} // namespace
