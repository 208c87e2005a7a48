// Pictures of the browsing screens of the real application against the demo panel on loopback,
// for looking at them: orv_browse_shots OUT_DIR. Prints the path of every PNG it saves. Each
// picture is the window's own frame, taken once images, guides and animations have settled.
#include "app_driver.h"
#include "qml_modules.h"

#include <QDir>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace app_driver;

namespace {

RunningApp* app = nullptr;
QString outDir;
int failures = 0;

bool waitFor(const std::function<bool()>& condition, int ms = 20000) {
    if (QTest::qWaitFor(condition, ms))
        return true;
    ++failures;
    return false;
}

void shot(const QString& name) {
    // Images arrive from the panel and transitions end within this time.
    QTest::qWait(1200);
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    app->window->grabWindow().save(path);
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
}

void resize(int width, int height) {
    app->window->resize(width, height);
    waitFor([&] { return app->window->width() == width && app->window->height() == height; }, 5000);
    QTest::qWait(300);
}

bool onTop(const char* type) {
    return app->topPageType().startsWith(QLatin1String(type)) && !app->stackBusy();
}

void back() {
    QTest::keyClick(app->window, Qt::Key_Escape);
    waitFor([] { return !app->stackBusy(); }, 5000);
    QTest::qWait(300);
}

// The first tile of a home tab's category grid, once the categories are there.
bool openCategory(const QString& tab, int index) {
    if (!app->openTab(tab))
        return false;
    const QString name = QStringLiteral("categoryTile%1").arg(index);
    QQuickItem* page = findItem(app->root(), QStringLiteral("page_") + tab);
    if (!waitFor([&] { return findVisible(page, name) != nullptr; }))
        return false;
    return click(app->window, findVisible(page, name));
}

} // namespace

int main(int argc, char** argv) {
    ShotsProgram program(argc, argv, "orv_browse_shots");
    outDir = program.outDir();

    // Logos, posters and covers come with the generated media (made once per build tree).
    SignedInApp& run = program.signIn(withDemoStreams({}), QSize(400, 800));
    app = &run.app;
    const Catalogue& catalogue = run.panel.catalogue();

    // Category grid: phone, then television with the second tile focused by the arrow keys.
    app->openTab(QStringLiteral("live"));
    waitFor([] { return app->find(QStringLiteral("categoryTile0")) != nullptr; });
    shot(QStringLiteral("live-categories-400"));
    resize(1920, 1080);
    if (QQuickItem* grid = app->find(QStringLiteral("categoryGrid"))) {
        grid->forceActiveFocus();
        QTest::keyClick(app->window, Qt::Key_Down);
        QTest::keyClick(app->window, Qt::Key_Right);
    }
    shot(QStringLiteral("live-categories-tv-focus-1920"));
    resize(800, 800);
    shot(QStringLiteral("live-categories-800"));
    resize(1280, 800);
    shot(QStringLiteral("live-categories-1280"));

    // A channel list with guide lines: the first category with an archived channel in its first
    // rows, whose guide sheet follows.
    int category = 0, archivedRow = 0;
    for (int i = 0; i < int(catalogue.liveCategories.size()); ++i) {
        int row = 0;
        for (const auto& ch : catalogue.channels) {
            if (ch.categoryId != catalogue.liveCategories[std::size_t(i)].id)
                continue;
            if (ch.tvArchive && row < 4) {
                category = i;
                archivedRow = row;
                i = 1 << 20;
                break;
            }
            ++row;
        }
    }
    if (openCategory(QStringLiteral("live"), category) &&
        waitFor([] { return onTop("LiveChannelsScreen"); })) {
        waitFor([] { return app->find(QStringLiteral("nowPlayingTitle")) != nullptr; });
        shot(QStringLiteral("live-channels-1280"));
        QQuickItem* row = app->find(QStringLiteral("channelRow%1").arg(archivedRow));
        if (row) {
            QTest::mousePress(app->window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
            waitFor([] { return app->find(QStringLiteral("epgSheetContent")) != nullptr; }, 5000);
            QTest::mouseRelease(app->window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
            waitFor([] { return app->find(QStringLiteral("programList")) != nullptr; });
            shot(QStringLiteral("guide-sheet-archived-1280"));
            QTest::keyClick(app->window, Qt::Key_Escape);
            waitFor([] { return app->find(QStringLiteral("epgSheetContent")) == nullptr; }, 5000);
        }
        back();
    }

    // Movie grid at phone and television widths.
    resize(400, 800);
    if (openCategory(QStringLiteral("vod"), 0) && waitFor([] { return onTop("VodListScreen"); })) {
        waitFor([] { return app->find(QStringLiteral("posterCard0")) != nullptr; });
        shot(QStringLiteral("movies-400"));
        resize(1920, 1080);
        shot(QStringLiteral("movies-1920"));
        resize(1280, 800);
        shot(QStringLiteral("movies-1280"));
        back();
    }

    // Series grid, then the detail page of a series with a cover, a plot and several seasons.
    resize(1280, 800);
    if (openCategory(QStringLiteral("series"), 0) && waitFor([] { return onTop("SeriesListScreen"); })) {
        waitFor([] { return app->find(QStringLiteral("posterCard0")) != nullptr; });
        shot(QStringLiteral("series-1280"));
        const std::string categoryId = catalogue.seriesCategories[0].id;
        int index = 0, pickIndex = 0;
        for (const auto& s : catalogue.series) {
            if (s.categoryId != categoryId)
                continue;
            if (!s.coverPath.empty() && s.plot && s.seasons.size() >= 3) {
                pickIndex = index;
                break;
            }
            ++index;
        }
        if (click(app->window, app->find(QStringLiteral("posterCard%1").arg(pickIndex))) &&
            waitFor([] { return onTop("SeriesDetailScreen"); })) {
            waitFor([] { return app->find(QStringLiteral("episodeRow0")) != nullptr; });
            shot(QStringLiteral("series-detail-1280"));
            clickNamed(app->window, QStringLiteral("seasonTab2"));
            shot(QStringLiteral("series-detail-season3-1280"));
            resize(400, 800);
            shot(QStringLiteral("series-detail-400"));
            back();
        }
        back();
    }

    // Search with results in all three sections: the three letters of a channel name that give the
    // fewest rows while matching at least one channel, one movie and one series.
    QString query;
    {
        QStringList channels, movies, series;
        for (const auto& c : catalogue.channels)
            channels << QString::fromStdString(c.name).toLower();
        for (const auto& m : catalogue.movies)
            movies << QString::fromStdString(m.name).toLower();
        for (const auto& x : catalogue.series)
            series << QString::fromStdString(x.name).toLower();
        auto count = [](const QStringList& names, const QString& word) {
            int n = 0;
            for (const QString& name : names)
                if (name.contains(word) && ++n == 20)
                    break;
            return n;
        };
        int best = 1 << 30;
        QSet<QString> words;
        for (const QString& name : channels)
            for (const QString& w : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (std::all_of(w.begin(), w.end(), [](QChar ch) { return ch >= u'a' && ch <= u'z'; }))
                    for (int at = 0; at + 3 <= w.size(); ++at)
                        words.insert(w.mid(at, 3));
        for (const QString& w : words) {
            const int c = count(channels, w), m = count(movies, w), x = count(series, w);
            if (c > 0 && m > 0 && x > 0 && c + m + x < best) {
                best = c + m + x;
                query = w;
            }
        }
    }
    resize(1280, 1060);
    if (!query.isEmpty() && app->openTab(QStringLiteral("search")) &&
        clickNamed(app->window, QStringLiteral("searchField"))) {
        typeText(app->window, query);
        waitFor([] { return app->find(QStringLiteral("seriesResult0")) != nullptr; }, 60000);
        shot(QStringLiteral("search-1280"));
        // The series section is under the others: scroll to the end of the results.
        if (QQuickItem* results = app->find(QStringLiteral("searchResults")))
            QMetaObject::invokeMethod(results, "positionViewAtEnd");
        shot(QStringLiteral("search-1280-end"));
        resize(400, 800);
        shot(QStringLiteral("search-400"));
    }

    std::fflush(nullptr);
    std::_Exit(failures == 0 ? 0 : 1);
}
