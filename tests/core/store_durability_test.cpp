#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"
#include "support/await.h"
#include "support/build_programs.h"
#include "support/store_files.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

// A writer is killed with SIGKILL at a random moment; the store then opens and holds every write
// the writer had seen return.
TEST(StoreDurability, EveryAcknowledgedWriteSurvivesAKill) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int round = 0; round < 3; ++round) {
        QTemporaryDir dir;
        QProcess writer;
        writer.start(storeWriterProgram(), {dir.path()});
        ASSERT_TRUE(writer.waitForStarted());
        const int killAfter = std::uniform_int_distribution<int>(20, 400)(random);
        QByteArray output;
        while (output.count('\n') < killAfter && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(30000);
            output += writer.readAllStandardOutput();
        }
        ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished(30000));
        output += writer.readAllStandardOutput();

        // The last complete line is the last write the writer saw return.
        const QList<QByteArray> lines = output.left(output.lastIndexOf('\n')).split('\n');
        const QList<QByteArray> last = lines.back().split(' ');
        ASSERT_EQ(last.size(), 2);
        const long long n = last[1].toLongLong();
        const bool positionStored = last[0] == "p";

        StoreThread thread(storeFilesIn(dir.path()));
        StorageService storage(thread);
        const auto history = await(storage.getWatchHistory());
        ASSERT_FALSE(history.empty());
        // One more write may have landed after the last line was printed, never fewer.
        const long long front = std::stoll(history.front().name().substr(6));
        ASSERT_TRUE(front == n || front == n + 1) << "acknowledged " << n << ", front " << front;
        const long long oldest = std::max(1LL, front - StorageService::historyLimit + 1);
        ASSERT_EQ(history.size(), std::size_t(front - oldest + 1));
        for (std::size_t i = 0; i < history.size(); ++i) {
            const long long id = front - (long long)i;
            EXPECT_EQ(history[i].name(), "entry " + std::to_string(id));
            const bool mustHavePosition = id < n || (id == n && positionStored);
            if (mustHavePosition)
                EXPECT_EQ(history[i].positionMs(), id * 10) << "entry " << id;
            else
                EXPECT_TRUE(history[i].positionMs() == id || history[i].positionMs() == id * 10)
                    << "entry " << id;
        }
        const std::string url = "http://127.0.0.1/movie/u/p/" + std::to_string(n) + ".mp4";
        EXPECT_TRUE(await(storage.getLastPosition(url)).has_value());
    }
}

// Two processes adding to the same history at once: each read-change-write holds off the other's
// write, so no entry and no position is lost.
TEST(StoreDurability, WritersInTwoProcessesLoseNoUpdate) {
    QTemporaryDir dir;
    QProcess first, second;
    first.start(storeWriterProgram(), {dir.path(), QStringLiteral("20"), QStringLiteral("x")});
    second.start(storeWriterProgram(), {dir.path(), QStringLiteral("20"), QStringLiteral("y")});
    for (QProcess* writer : {&first, &second}) {
        ASSERT_TRUE(writer->waitForFinished(60000));
        ASSERT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }
    StoreThread thread(storeFilesIn(dir.path()));
    StorageService storage(thread);
    const auto history = await(storage.getWatchHistory());
    EXPECT_EQ(history.size(), 40u);
    for (const char* prefix : {"x", "y"}) {
        for (int i = 1; i <= 20; ++i) {
            const std::string url =
                "http://127.0.0.1/movie/u/p/" + std::string(prefix) + std::to_string(i) + ".mp4";
            EXPECT_EQ(await(storage.getLastPosition(url)), i * 10) << url;
        }
    }
}
