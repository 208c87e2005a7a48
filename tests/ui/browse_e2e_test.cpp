// Browsing end to end: the application as it starts, against the real demo panel on loopback.
//  liveGuideAndFavourite  sign in, open a live category, see channel rows whose programme line
//                         comes from the panel's guide, long-press an archived channel and see its
//                         guide sheet, mark a channel as favourite; then start the application
//                         again in a new process on the same data folder and see the mark kept.
//  searchSeriesAndPlayEpisode  search a word, open a series from the results, see its seasons and
//                         play the second episode of the first season, then leave the player
//                         with Escape while it is still opening.
//  recoveryAfterOutage    the panel fails the movie categories, then goes away while a channel
//                         list opens: the list shows the failure and its retry, the live tab keeps
//                         its categories; once the panel is back, Retry on the movie tab brings its
//                         categories and the channel list loads.
#include "app_driver.h"
#include "qml_modules.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QtTest>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace app_driver;

namespace {

// The guide sheet lists programmes, the one it opened on (on now) in view.
bool sheetShowsProgrammes(const RunningApp& app) {
    QQuickItem* list = app.find(QStringLiteral("programList"));
    auto* current = list ? list->property("currentItem").value<QQuickItem*>() : nullptr;
    return current && current->isVisible() && list->property("count").toInt() > 0;
}

constexpr const char* restartDataEnv = "ORV_E2E_RESTART_DATA";
constexpr const char* restartChannelEnv = "ORV_E2E_RESTART_CHANNEL";
constexpr const char* restartCategoryEnv = "ORV_E2E_RESTART_CATEGORY";

// The live categories in the client's order, with the panel's channels of each in list order.
struct LiveCategoryPick {
    int categoryIndex = -1;
    std::vector<const ChannelRecord*> channels;
};

std::vector<const ChannelRecord*> channelsOf(const Catalogue& catalogue, const std::string& categoryId) {
    std::vector<const ChannelRecord*> out;
    for (const auto& ch : catalogue.channels)
        if (ch.categoryId == categoryId)
            out.push_back(&ch);
    return out;
}

// A category among the first tiles (shown without scrolling) whose first rows hold an archived
// channel with a guide.
LiveCategoryPick pickLiveCategory(const Catalogue& catalogue) {
    for (int i = 0; i < 8 && i < int(catalogue.liveCategories.size()); ++i) {
        auto channels = channelsOf(catalogue, catalogue.liveCategories[std::size_t(i)].id);
        if (channels.size() < 3)
            continue;
        for (int row = 0; row < 4 && row < int(channels.size()); ++row)
            if (channels[std::size_t(row)]->tvArchive)
                return {i, std::move(channels)};
    }
    return {};
}

// Titles of the programmes that span the present moment (two, when it falls on a boundary).
QStringList titlesOnNow(const Catalogue& catalogue, const ChannelRecord& channel) {
    const long long now = QDateTime::currentSecsSinceEpoch();
    QStringList titles;
    for (const GuideEntry& e : catalogue.guide(channel, now, 100))
        if (e.start <= now + 2 && now - 2 < e.stop)
            titles << QString::fromStdString(e.title);
    return titles;
}

// The guide sheet is open and has risen to its opening height (0.6 of the window).
bool sheetRisen(const RunningApp& app) {
    QQuickItem* content = app.find(QStringLiteral("epgSheetContent"));
    if (!content)
        return false;
    const qreal top = content->mapToScene(QPointF(0, 0)).y();
    const qreal height = app.window->height();
    return qAbs(top - 0.4 * height) < 0.05 * height;
}

QQuickItem* row(const RunningApp& app, int index) {
    return app.find(QStringLiteral("channelRow%1").arg(index));
}

QString heartOf(QQuickItem* channelRow) {
    QQuickItem* heart = findItem(channelRow, QStringLiteral("favoriteHeart"));
    return heart ? heart->property("name").toString() : QString();
}

// Opens the live category at `index` from the live tab and waits for its first rows.
bool openLiveCategory(RunningApp& app, int index) {
    if (!app.openTab(QStringLiteral("live")))
        return false;
    const QString tile = QStringLiteral("categoryTile%1").arg(index);
    if (!QTest::qWaitFor([&] { return app.find(tile) != nullptr; }, 20000))
        return false;
    if (!clickNamed(app.window, tile))
        return false;
    return QTest::qWaitFor(
        [&] {
            return app.topPageType().startsWith(QLatin1String("LiveChannelsScreen")) && !app.stackBusy() &&
                   row(app, 0) != nullptr;
        },
        20000);
}

} // namespace

class BrowseEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void liveGuideAndFavourite() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        PanelServer panel;
        useDemoPanel(panel, data.path());
        const LiveCategoryPick pick = pickLiveCategory(panel.catalogue());
        QVERIFY2(pick.categoryIndex >= 0,
                 "the demo catalogue has an archived channel near the top of a category");

        int archivedRow = -1;
        for (int i = 0; i < 4; ++i)
            if (pick.channels[std::size_t(i)]->tvArchive) {
                archivedRow = i;
                break;
            }
        const int favouriteRow = archivedRow == 0 ? 1 : 0;
        const ChannelRecord& favourite = *pick.channels[std::size_t(favouriteRow)];

        {
            RunningApp app;
            QVERIFY(app.start(data.path()));
            QVERIFY(app.signIn());
            // A 1280 window is of the desktop class: four columns of tiles between paddings of 18.
            QVERIFY(app.openTab(QStringLiteral("live")));
            QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("categoryTile4")), 20000);
            QQuickItem* grid = app.find(QStringLiteral("categoryGrid"));
            auto tileBox = [&](int i) {
                QQuickItem* t = app.find(QStringLiteral("categoryTile%1").arg(i));
                return t ? t->mapRectToItem(grid, QRectF(0, 0, t->width(), t->height())) : QRectF();
            };
            QCOMPARE(tileBox(3).top(), tileBox(0).top());
            QVERIFY(tileBox(4).top() > tileBox(0).bottom());
            QVERIFY(qAbs(tileBox(0).left() - 18) < 0.5);
            QVERIFY2(qAbs(grid->width() - tileBox(3).right() - 18) < 0.5,
                     qPrintable(QString::number(tileBox(3).right())));
            QVERIFY(qAbs(tileBox(1).left() - tileBox(0).right() - 14) < 0.5);
            QVERIFY(qAbs(tileBox(0).width() / tileBox(0).height() - 1.3) < 0.01);

            QVERIFY(openLiveCategory(app, pick.categoryIndex));

            // Rows ask for their own guides once drawn; the programme line shows what the panel's
            // guide has on now for that channel.
            for (int i = 0; i < 3; ++i) {
                const QStringList expected = titlesOnNow(panel.catalogue(), *pick.channels[std::size_t(i)]);
                if (expected.isEmpty())
                    continue;
                QQuickItem* tile = row(app, i);
                QVERIFY(tile);
                QTRY_VERIFY_WITH_TIMEOUT(findVisible(tile, QStringLiteral("nowPlayingTitle")), 15000);
                const QString shown =
                    findItem(tile, QStringLiteral("nowPlayingTitle"))->property("text").toString();
                QVERIFY2(expected.contains(shown), qPrintable(shown + " not in " + expected.join(", ")));
            }

            // A long press on the archived channel opens its guide sheet: the catch-up badge and
            // one row per programme.
            QQuickItem* archived = row(app, archivedRow);
            QVERIFY(archived);
            QTest::mousePress(app.window, Qt::LeftButton, Qt::NoModifier, centreOf(archived));
            QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("epgSheetContent")), 5000);
            QTest::mouseRelease(app.window, Qt::LeftButton, Qt::NoModifier, centreOf(archived));
            QTRY_VERIFY_WITH_TIMEOUT(sheetRisen(app), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(sheetShowsProgrammes(app), 15000);
            QVERIFY(app.find(QStringLiteral("catchupBadge")));
            QCOMPARE(app.topPageType().left(18), QStringLiteral("LiveChannelsScreen"));

            // Escape closes the sheet; the list is back under the pointer.
            QTest::keyClick(app.window, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("epgSheetContent")), 5000);

            // The sheet opens again on every long press, for another channel and for the same one,
            // however it was closed last time (Escape, a tap outside it).
            const int otherRow = archivedRow == 0 ? 1 : 0;
            for (const int again : {otherRow, archivedRow}) {
                QQuickItem* target = row(app, again);
                QVERIFY(target);
                QTest::mousePress(app.window, Qt::LeftButton, Qt::NoModifier, centreOf(target));
                QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("epgSheetContent")), 5000);
                QTest::mouseRelease(app.window, Qt::LeftButton, Qt::NoModifier, centreOf(target));
                // Risen into the window, not merely open below its bottom edge.
                QTRY_VERIFY_WITH_TIMEOUT(sheetRisen(app), 5000);
                QTRY_VERIFY_WITH_TIMEOUT(sheetShowsProgrammes(app), 15000);
                QCOMPARE(app.find(QStringLiteral("catchupBadge")) != nullptr,
                         pick.channels[std::size_t(again)]->tvArchive);
                if (again == otherRow)
                    QTest::mouseClick(app.window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
                else
                    QTest::keyClick(app.window, Qt::Key_Escape);
                QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("epgSheetContent")), 5000);
            }
            QCOMPARE(app.topPageType().left(18), QStringLiteral("LiveChannelsScreen"));

            // The heart toggles on its own: no player opens.
            QQuickItem* tile = row(app, favouriteRow);
            QVERIFY(tile);
            QCOMPARE(heartOf(tile), QStringLiteral("favorite_border"));
            QVERIFY(click(app.window, findItem(tile, QStringLiteral("favoriteHeart"))));
            QTRY_COMPARE_WITH_TIMEOUT(heartOf(tile), QStringLiteral("favorite"), 5000);
            QVERIFY(app.topPageType().startsWith(QLatin1String("LiveChannelsScreen")));
            // The mark is written to the store without the row waiting for it; leave time for
            // the write by waiting for the store file to hold it before the application ends.
            QTRY_VERIFY_WITH_TIMEOUT(storeHolds(data.path(), favourite.streamId), 5000);
        }

        // A new process on the same data folder: the channel's heart is filled again.
        QProcess restarted;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(restartDataEnv), data.path());
        env.insert(QString::fromLatin1(restartChannelEnv), QString::number(favouriteRow));
        env.insert(QString::fromLatin1(restartCategoryEnv), QString::number(pick.categoryIndex));
        restarted.setProcessEnvironment(env);
        restarted.setProcessChannelMode(QProcess::MergedChannels);
        restarted.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(restarted.waitForFinished(120000));
        const QByteArray output = restarted.readAll();
        QVERIFY2(restarted.exitStatus() == QProcess::NormalExit && restarted.exitCode() == 0,
                 output.constData());
    }

    void searchSeriesAndPlayEpisode() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        PanelServer panel;
        useDemoPanel(panel, data.path());

        // The whole name of a series as the query: only series names start with "The " (movies
        // and channels never do), so the results are series alone, and the first series in panel
        // order that holds the name is the one looked for, with a first season of two episodes.
        const auto& allSeries = panel.catalogue().series;
        const SeriesRecord* target = nullptr;
        QString word;
        for (const auto& s : allSeries) {
            const QString name = QString::fromStdString(s.name).toLower();
            if (!name.startsWith(QLatin1String("the ")) || name.toLatin1() != name.toUtf8())
                continue;
            const SeriesRecord* first = nullptr;
            for (const auto& other : allSeries)
                if (QString::fromStdString(other.name).toLower().contains(name)) {
                    first = &other;
                    break;
                }
            if (first && !first->seasons.empty() && first->seasons.front().episodes.size() >= 2) {
                target = first;
                word = name;
                break;
            }
        }
        QVERIFY(target);

        RunningApp app;
        QVERIFY(app.start(data.path()));
        QVERIFY(app.signIn());
        QVERIFY(app.openTab(QStringLiteral("search")));

        // The catalogues load when the home screen shows; the field has the focus.
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("searchField")), 5000);
        QVERIFY(clickNamed(app.window, QStringLiteral("searchField")));
        typeText(app.window, word.toUpper());
        // The results of the whole word (not of a pass over its first letters).
        QObject* searchPage =
            findItem(app.root(), QStringLiteral("page_search"))->property("item").value<QObject*>();
        QVERIFY(searchPage);
        QObject* search = searchPage->property("searchState").value<QObject*>();
        QVERIFY(search);
        QTRY_COMPARE_WITH_TIMEOUT(search->property("text").toString(), word.toUpper(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("seriesResult0")), 30000);
        QVERIFY(!app.find(QStringLiteral("channelResult0")) && !app.find(QStringLiteral("vodResult0")));
        // A new set of rows is placed by its column only at the next polish: until then the rows
        // overlap and a click at the first row's place can reach another one.
        QVERIFY(QQuickTest::qWaitForPolish(app.window));
        QQuickItem* result = app.find(QStringLiteral("seriesResult0"));
        QVERIFY(result);
        QCOMPARE(result->property("label").toString(), QString::fromStdString(target->name));

        QVERIFY(click(app.window, result));
        QTRY_VERIFY_WITH_TIMEOUT(
            app.topPageType().startsWith(QLatin1String("SeriesDetailScreen")) && !app.stackBusy(), 10000);
        QCOMPARE(app.topPage()->property("seriesId").toLongLong(), target->seriesId);
        // One tab per season.
        const int seasons = int(target->seasons.size());
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("seasonTab%1").arg(seasons - 1)), 15000);
        QVERIFY(!findItem(app.root(), QStringLiteral("seasonTab%1").arg(seasons)));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("episodeRow1")), 5000);

        // The second episode of the first season plays under "Name S1E2", from its direct source
        // when it has one, otherwise from the series address with its own extension.
        const EpisodeRecord& episode = target->seasons.front().episodes[1];
        QVERIFY(clickNamed(app.window, QStringLiteral("episodeRow1")));
        QTRY_VERIFY_WITH_TIMEOUT(app.topPageType().startsWith(QLatin1String("PlayerScreen")), 15000);
        QQuickItem* player = app.topPage();
        QCOMPARE(player->property("title").toString(), QStringLiteral("%1 S%2E%3")
                                                           .arg(QString::fromStdString(target->name))
                                                           .arg(episode.season)
                                                           .arg(episode.episodeNum));
        QCOMPARE(player->property("isLive").toBool(), false);
        const QString url = player->property("url").toString();
        if (episode.directSource)
            QCOMPARE(url, QString::fromStdString(panel.absolute(*episode.directSource)));
        else
            QVERIFY2(url.endsWith(QStringLiteral("/%1.%2")
                                      .arg(episode.id)
                                      .arg(QString::fromStdString(episode.containerExtension))),
                     qPrintable(url));

        // Escape while the stream is still opening (the panel has no media, so it never plays)
        // leaves the page at once and goes back to the series.
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.topPageType().startsWith(QLatin1String("SeriesDetailScreen")) && !app.stackBusy(), 10000);
        QCOMPARE(app.topPage()->property("seriesId").toLongLong(), target->seriesId);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("episodeRow1")), 5000);
    }

    void recoveryAfterOutage() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        auto panel = std::make_unique<PanelServer>();
        const int port = panel->port();
        useDemoPanel(*panel, data.path());
        // The movie categories fail while the rest of the panel answers.
        PanelFault unavailable;
        unavailable.status = 503;
        panel->setFault("get_vod_categories", unavailable);

        RunningApp app;
        QVERIFY(app.start(data.path()));
        QVERIFY(app.signIn());
        QVERIFY(app.openTab(QStringLiteral("vod")));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("errorBanner")), 20000);
        const QString serverFailure = bannerText(app);
        QVERIFY(!serverFailure.isEmpty());
        QVERIFY(app.openTab(QStringLiteral("live")));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("categoryTile0")), 20000);

        // The panel goes away: a category's channels cannot load, and Retry cannot help yet.
        panel.reset();
        QVERIFY(clickNamed(app.window, QStringLiteral("categoryTile0")));
        QTRY_VERIFY_WITH_TIMEOUT(app.topPageType().startsWith(QLatin1String("LiveChannelsScreen")) &&
                                     !app.stackBusy() && app.find(QStringLiteral("errorBanner")),
                                 20000);
        QVERIFY(!bannerText(app).isEmpty());
        QVERIFY(clickNamed(app.window, QStringLiteral("retryButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("errorBanner")), 20000);
        QVERIFY(!bannerText(app).isEmpty());

        // Back on the live tab the categories that loaded are still shown: the failed channel list
        // does not cover them with its text.
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.topPageType().startsWith(QLatin1String("LiveChannelsScreen")) && !app.stackBusy(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("categoryTile0")), 5000);
        QVERIFY(!app.find(QStringLiteral("errorBanner")));

        // The panel comes back on the same address: Retry on the movie tab brings its categories.
        panel = std::make_unique<PanelServer>(PanelOptions{.port = port});
        QVERIFY(app.openTab(QStringLiteral("vod")));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("retryButton")), 5000);
        QCOMPARE(bannerText(app), serverFailure);
        QVERIFY(clickNamed(app.window, QStringLiteral("retryButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("categoryTile0")), 20000);
        QVERIFY(!app.find(QStringLiteral("errorBanner")));

        // And the channel list that failed loads when opened again.
        QVERIFY(app.openTab(QStringLiteral("live")));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("categoryTile0")), 5000);
        QVERIFY(clickNamed(app.window, QStringLiteral("categoryTile0")));
        QTRY_VERIFY_WITH_TIMEOUT(app.topPageType().startsWith(QLatin1String("LiveChannelsScreen")) &&
                                     !app.stackBusy() && row(app, 0),
                                 20000);
        QVERIFY(!app.find(QStringLiteral("errorBanner")));
    }

private:
    static QString bannerText(const RunningApp& app) {
        QQuickItem* banner = app.find(QStringLiteral("errorBanner"));
        return banner ? banner->property("message").toString() : QString();
    }
    static bool storeHolds(const QString& dataDir, long long streamId);
};

#include "providers/favorites_provider.h"
#include "services/preferences_store.h"

// Reads the favourites through a connection of its own, as the next start of the application will.
bool BrowseEndToEnd::storeHolds(const QString& dataDir, long long streamId) {
    try {
        PreferencesStore store(dataDir + QStringLiteral("/preferences.sqlite"));
        for (const std::string& text : store.getStringList(FavoritesProvider::storeKey)) {
            const FavoriteItem item = FavoriteItem::decode(text);
            if (item.id() == streamId && item.type() == FavoriteType::live)
                return true;
        }
    } catch (...) {
    }
    return false;
}

// The second start: a fresh process on the first run's data folder. It signs in again and opens
// the same category; the favourite's heart must be filled from the stored marks.
class RestartedApp : public QObject {
    Q_OBJECT

private slots:
    void favouriteKept() {
        const QString dataDir = qEnvironmentVariable(restartDataEnv);
        const int favouriteRow = qEnvironmentVariableIntValue(restartChannelEnv);
        const int category = qEnvironmentVariableIntValue(restartCategoryEnv);
        PanelServer panel; // the same generated catalogue
        useDemoPanel(panel, dataDir);
        RunningApp app;
        QVERIFY(app.start(dataDir));
        QVERIFY(app.signIn());
        QVERIFY(openLiveCategory(app, category));
        QTRY_COMPARE_WITH_TIMEOUT(heartOf(row(app, favouriteRow)), QStringLiteral("favorite"), 10000);
        const int other = favouriteRow == 0 ? 1 : 0;
        QCOMPARE(heartOf(row(app, other)), QStringLiteral("favorite_border"));
    }
};

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("orv-player-e2e"));
    int failures = 0;
    if (qEnvironmentVariableIsSet(restartDataEnv)) {
        RestartedApp test;
        failures = QTest::qExec(&test, argc, argv);
    } else {
        BrowseEndToEnd test;
        failures = QTest::qExec(&test, argc, argv);
    }
    // The application's preferences store is a function-local static that outlives the
    // application object; leave without running static destructors so that the test's own
    // result is what counts.
    std::fflush(nullptr);
    std::_Exit(failures);
}

#include "browse_e2e_test.moc"
