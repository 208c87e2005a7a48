// The application driven by keys only, as from a remote: the real window against the demo panel,
// each step checking which item holds the active focus. Every journey runs at a television width
// (1920×1080) and a desktop width (1280×800).
//  liveChannelGuideAndReplay  a live category, the third channel plays, Escape back to its row,
//                         `f` marks it as a favourite and unmarks it; the guide sheet of an
//                         archived channel by the info key, a past programme replays; Escape back
//                         to the list and home.
//  seriesSeasonEpisode    series tab, a series, season 2, episode 3 plays.
//  searchPlays            the search tab takes typing at once; Down to the first result plays it.
//  loginSettingsDisconnect  sign in by keys, Settings through the side rail, Disconnect; after
//                         every key the focused item is drawn and shows its focus ring.
#include "app_driver.h"
#include "providers/list_models.h"
#include "qml_modules.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace app_driver;

namespace {

// The nearest ancestor of the focused item that is a list or grid view.
QQuickItem* focusedView(QQuickWindow* window, const char* className) {
    for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
        if (item->inherits(className))
            return item;
    return nullptr;
}

QVariantMap rowOf(QQuickItem* view, int row) {
    auto* model = view ? qobject_cast<RecordListModel*>(view->property("model").value<QObject*>()) : nullptr;
    return model ? model->get(row) : QVariantMap();
}

int rowCount(QQuickItem* view) {
    return view ? view->property("count").toInt() : 0;
}

// Drawn: the item and every ancestor visible.
bool drawn(QQuickItem* item) {
    for (QQuickItem* up = item; up; up = up->parentItem())
        if (!up->isVisible())
            return false;
    return item != nullptr;
}

// The focus ring inside the item is showing (it is the child with a `shown` property).
bool ringShown(QQuickItem* item) {
    if (!item)
        return false;
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        const QVariant shown = child->property("shown");
        if (shown.isValid() && shown.toBool() && child->isVisible())
            return true;
        if (ringShown(child))
            return true;
    }
    return false;
}

// The name a screen reader is given for the item.
QString accessibleName(QQuickItem* item) {
    QAccessibleInterface* accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The label of the side-rail tab that has the focus, or an empty text.
QString focusedTabLabel(const RunningApp& app) {
    QQuickItem* item = app.window->activeFocusItem();
    QAccessibleInterface* accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!accessible || accessible->role() != QAccessible::PageTab)
        return {};
    return accessible->text(QAccessible::Name);
}

PanelOptions options() {
    // A first live category long enough to walk through.
    return PanelOptions{
        .channels = 40, .movies = 10, .series = 12, .leadingLiveCategorySizes = {12}, .guideDays = 1};
}

// One journey per process (run as `orv_keys_e2e journey:size`): the holders are the
// application's own, one set per process.
struct Journey : SignedInApp {
    Journey() : SignedInApp(options()) {}

    // Back on the home screen, the bottom of the navigation stack.
    bool atHome() {
        return QTest::qWaitFor(
            [&] {
                QQuickItem* stack = findItem(app.root(), QStringLiteral("appStack"));
                return stack && stack->property("depth").toInt() == 1 && !app.stackBusy() &&
                       app.rootScreenType().startsWith(QLatin1String("HomeScreen"));
            },
            15000);
    }
};

} // namespace

class KeysEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void liveChannelGuideAndReplay_data() { sizeRows(); }
    void liveChannelGuideAndReplay() {
        QFETCH(QSize, size);
        Journey j;
        QVERIFY(j.start(size));

        // Home opens with the focus on the first category of the live tab.
        FOCUS_IS(j, QStringLiteral("categoryTile0"));
        j.key(Qt::Key_Right);
        FOCUS_IS(j, QStringLiteral("categoryTile1"));
        j.key(Qt::Key_Left);
        FOCUS_IS(j, QStringLiteral("categoryTile0"));
        j.key(Qt::Key_Down);
        QTRY_VERIFY(focusedName(j.app.window) != QLatin1String("categoryTile0"));
        j.key(Qt::Key_Up);
        FOCUS_IS(j, QStringLiteral("categoryTile0"));
        // Down to the last row keeps the focused tile in view; Up climbs back.
        QQuickItem* categories = focusedView(j.app.window, "QQuickGridView");
        QVERIFY(categories);
        const int lastRow = (rowCount(categories) - 1) / categories->property("columns").toInt();
        for (int row = 0; row < lastRow; ++row)
            j.key(Qt::Key_Down);
        QTRY_VERIFY(focusedName(j.app.window) != QLatin1String("categoryTile0"));
        QQuickItem* tile = j.app.window->activeFocusItem();
        const QRectF shown = tile->mapRectToItem(categories, QRectF(0, 0, tile->width(), tile->height()));
        QVERIFY2(
            shown.top() >= -1 && shown.bottom() <= categories->height() + 1,
            qPrintable(
                QStringLiteral("%1 at %2..%3").arg(tile->objectName()).arg(shown.top()).arg(shown.bottom())));
        for (int row = 0; row < lastRow; ++row)
            j.key(Qt::Key_Up);
        FOCUS_IS(j, QStringLiteral("categoryTile0"));
        // Up from the first row reaches the guide button, Down comes back.
        j.key(Qt::Key_Up);
        FOCUS_IS(j, QStringLiteral("guideButton"));
        j.key(Qt::Key_Down);
        FOCUS_IS(j, QStringLiteral("categoryTile0"));
        // Left from the first column reaches the rail (on wide windows), Right comes back.
        j.key(Qt::Key_Left);
        FOCUS_IS(j, QStringLiteral("sideNavItem0"));
        j.key(Qt::Key_Right);
        FOCUS_IS(j, QStringLiteral("categoryTile0"));
        // So does Left from the first column of a lower row, not the last tile of the row above.
        j.key(Qt::Key_Down);
        QTRY_VERIFY(focusedName(j.app.window) != QLatin1String("categoryTile0"));
        const QString below = focusedName(j.app.window);
        j.key(Qt::Key_Left);
        FOCUS_IS(j, QStringLiteral("sideNavItem0"));
        j.key(Qt::Key_Right);
        FOCUS_IS(j, below);
        j.key(Qt::Key_Up);
        FOCUS_IS(j, QStringLiteral("categoryTile0"));

        j.key(Qt::Key_Return);
        QVERIFY(j.onPage("LiveChannelsScreen"));
        FOCUS_IS(j, QStringLiteral("channelRow0"));
        QQuickItem* list = focusedView(j.app.window, "QQuickListView");
        QTRY_VERIFY(rowCount(list) >= 3);

        // The third channel plays; Escape comes back to its row.
        j.key(Qt::Key_Down);
        j.key(Qt::Key_Down);
        FOCUS_IS(j, QStringLiteral("channelRow2"));
        const QString third = rowOf(list, 2).value(QStringLiteral("name")).toString();
        j.key(Qt::Key_Return);
        QVERIFY(j.onPage("PlayerScreen"));
        QCOMPARE(j.app.topPage()->property("title").toString(), third);
        j.key(Qt::Key_Escape);
        QVERIFY(j.onPage("LiveChannelsScreen"));
        FOCUS_IS(j, QStringLiteral("channelRow2"));
        // `f` marks the focused channel as a favourite and unmarks it again.
        QQuickItem* heart = findItem(j.app.window->activeFocusItem(), QStringLiteral("favoriteHeart"));
        QVERIFY(heart);
        QCOMPARE(heart->property("name").toString(), QStringLiteral("favorite_border"));
        j.key(Qt::Key_F);
        QTRY_COMPARE(heart->property("name").toString(), QStringLiteral("favorite"));
        j.key(Qt::Key_F);
        QTRY_COMPARE(heart->property("name").toString(), QStringLiteral("favorite_border"));

        // Down to the first archived channel; the info key opens its guide with the focus on a
        // programme; Up reaches a past one, Select replays it.
        int archived = -1;
        for (int row = 0; row < rowCount(list) && archived < 0; ++row)
            if (rowOf(list, row).value(QStringLiteral("tvArchive")).toBool())
                archived = row;
        QVERIFY2(archived >= 0, "the demo category has an archived channel");
        for (int row = 2; row < archived; ++row)
            j.key(Qt::Key_Down);
        for (int row = 2; row > archived; --row)
            j.key(Qt::Key_Up);
        FOCUS_IS(j, QStringLiteral("channelRow%1").arg(archived));
        const QString channel = rowOf(list, archived).value(QStringLiteral("name")).toString();
        j.key(Qt::Key_I);
        QTRY_VERIFY_WITH_TIMEOUT(focusedName(j.app.window).startsWith(QLatin1String("programRow")), 15000);
        // Up until a past programme has the focus (the sheet opens on the one on now).
        QQuickItem* programme = nullptr;
        for (int step = 0; step < 60; ++step) {
            programme = j.app.window->activeFocusItem();
            if (programme && programme->property("tappable").toBool())
                break;
            j.key(Qt::Key_Up);
        }
        QVERIFY2(programme && programme->property("tappable").toBool(), "a past programme to replay");
        j.key(Qt::Key_Return);
        QVERIFY(j.onPage("PlayerScreen"));
        QQuickItem* player = j.app.topPage();
        QVERIFY(player->property("title").toString().startsWith(channel));
        QVERIFY2(player->property("url").toString().contains(QLatin1String("timeshift")),
                 qPrintable(player->property("url").toString()));

        // Escape leaves the player, then the list: back home on the category chosen.
        j.key(Qt::Key_Escape);
        QVERIFY(j.onPage("LiveChannelsScreen"));
        FOCUS_IS(j, QStringLiteral("channelRow%1").arg(archived));
        j.key(Qt::Key_Escape);
        // The category has the focus at once, not only when the page's transition has ended.
        QCOMPARE(focusedName(j.app.window), QStringLiteral("categoryTile0"));
        QVERIFY(j.atHome());
        FOCUS_IS(j, QStringLiteral("categoryTile0"));
    }

    void seriesSeasonEpisode_data() { sizeRows(); }
    void seriesSeasonEpisode() {
        QFETCH(QSize, size);
        Journey j;
        QVERIFY(j.start(size));
        FOCUS_IS(j, QStringLiteral("categoryTile0"));

        // Rail: Left, Down twice to Series, Select shows the tab with the focus in it.
        j.key(Qt::Key_Left);
        FOCUS_IS(j, QStringLiteral("sideNavItem0"));
        j.key(Qt::Key_Down);
        j.key(Qt::Key_Down);
        FOCUS_IS(j, QStringLiteral("sideNavItem2"));
        j.key(Qt::Key_Return);
        QTRY_VERIFY(j.app.find(QStringLiteral("page_series")));
        FOCUS_IS(j, QStringLiteral("categoryTile0"));
        j.key(Qt::Key_Return);
        QVERIFY(j.onPage("SeriesListScreen"));
        FOCUS_IS(j, QStringLiteral("posterCard0"));

        // The first series of the category with a second season of three episodes or more.
        QQuickItem* grid = focusedView(j.app.window, "QQuickGridView");
        QTRY_VERIFY(rowCount(grid) > 0);
        int wanted = -1;
        long long episodeId = 0;
        for (int row = 0; row < rowCount(grid) && wanted < 0; ++row) {
            const SeriesRecord* record = j.panel.catalogue().findSeries(
                rowOf(grid, row).value(QStringLiteral("seriesId")).toLongLong());
            if (record && record->seasons.size() >= 2 && record->seasons[1].episodes.size() >= 3) {
                wanted = row;
                episodeId = record->seasons[1].episodes[2].id;
            }
        }
        QVERIFY2(wanted >= 0, "the demo category has a series with a second season");
        const int columns = grid->property("columns").toInt();
        QVERIFY(columns > 0);
        for (int i = 0; i < wanted / columns; ++i)
            j.key(Qt::Key_Down);
        for (int i = 0; i < wanted % columns; ++i)
            j.key(Qt::Key_Right);
        FOCUS_IS(j, QStringLiteral("posterCard%1").arg(wanted));
        j.key(Qt::Key_Return);
        QVERIFY(j.onPage("SeriesDetailScreen"));

        // The season strip has the focus; Right, Select shows season 2; Down enters its episodes.
        FOCUS_IS(j, QStringLiteral("seasonTab0"));
        j.key(Qt::Key_Right);
        FOCUS_IS(j, QStringLiteral("seasonTab1"));
        j.key(Qt::Key_Return);
        j.key(Qt::Key_Down);
        FOCUS_IS(j, QStringLiteral("episodeRow0"));
        j.key(Qt::Key_Down);
        j.key(Qt::Key_Down);
        FOCUS_IS(j, QStringLiteral("episodeRow2"));
        // Up from the first episode goes back to the strip, on the season shown.
        j.key(Qt::Key_Up);
        j.key(Qt::Key_Up);
        j.key(Qt::Key_Up);
        FOCUS_IS(j, QStringLiteral("seasonTab1"));
        for (int i = 0; i < 3; ++i)
            j.key(Qt::Key_Down);
        FOCUS_IS(j, QStringLiteral("episodeRow2"));
        j.key(Qt::Key_Return);
        QVERIFY(j.onPage("PlayerScreen", 20000));
        const QString url = j.app.topPage()->property("url").toString();
        QVERIFY2(url.contains(QStringLiteral("/%1.").arg(episodeId)), qPrintable(url));
    }

    void searchPlays_data() { sizeRows(); }
    void searchPlays() {
        QFETCH(QSize, size);
        Journey j;
        QVERIFY(j.start(size));
        FOCUS_IS(j, QStringLiteral("categoryTile0"));

        j.key(Qt::Key_Left);
        for (int i = 0; i < 3; ++i)
            j.key(Qt::Key_Down);
        FOCUS_IS(j, QStringLiteral("sideNavItem3"));
        j.key(Qt::Key_Return);
        // Typing goes to the field at once.
        FOCUS_IS(j, QStringLiteral("searchField"));
        const ChannelRecord& wanted = j.panel.catalogue().channels.front();
        const QString word = QString::fromStdString(wanted.name).section(u' ', -1);
        typeText(j.app.window, word);
        QTRY_VERIFY_WITH_TIMEOUT(j.app.find(QStringLiteral("channelResult0")), 20000);
        j.key(Qt::Key_Down);
        FOCUS_IS(j, QStringLiteral("channelResult0"));
        // Up goes back to the field, Down to the results again.
        j.key(Qt::Key_Up);
        FOCUS_IS(j, QStringLiteral("searchField"));
        j.key(Qt::Key_Down);
        FOCUS_IS(j, QStringLiteral("channelResult0"));
        const QString name = j.app.window->activeFocusItem()->property("label").toString();
        j.key(Qt::Key_Return);
        QVERIFY(j.onPage("PlayerScreen"));
        QCOMPARE(j.app.topPage()->property("title").toString(), name);
        // Two channel ups among the channels found: the search page follows each channel played
        // without taking the keys from the player, and Escape comes back to the last one's row.
        auto* controller = j.app.topPage()->property("controller").value<QObject*>();
        const int found = controller->property("channels").toList().size();
        QVERIFY(found > 0);
        for (int step = 1; step <= 2; ++step) {
            j.key(Qt::Key_PageUp);
            QTRY_COMPARE(controller->property("channelIndex").toInt(), step % found);
            QVERIFY(j.app.window->activeFocusItem() == j.app.topPage());
        }
        j.key(Qt::Key_Escape);
        QVERIFY(j.atHome());
        FOCUS_IS(j, QStringLiteral("channelResult%1").arg(2 % found));
    }

    void loginSettingsDisconnect_data() { sizeRows(); }
    void loginSettingsDisconnect() {
        QFETCH(QSize, size);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        PanelServer panel(options());
        useDemoPanel(panel, data.path());

        RunningApp app;
        QVERIFY(app.start(data.path(), size));
        QTRY_VERIFY_WITH_TIMEOUT(app.rootScreenType().startsWith(QLatin1String("LoginScreen")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("connectButton")) &&
                                     app.find(QStringLiteral("connectButton"))->isEnabled(),
                                 15000);

        // Login: the username field has the focus and its ring.
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(app.window), QStringLiteral("usernameField"), 5000);
        QVERIFY(ringShown(app.window->activeFocusItem()));
        typeText(app.window, QStringLiteral("demo"));
        QTest::keyClick(app.window, Qt::Key_Down);
        QTRY_COMPARE(focusedName(app.window), QStringLiteral("passwordField"));
        QVERIFY(ringShown(app.window->activeFocusItem()));
        typeText(app.window, QStringLiteral("demo"));
        QTest::keyClick(app.window, Qt::Key_Down);
        QTRY_COMPARE(focusedName(app.window), QStringLiteral("connectButton"));
        QVERIFY(ringShown(app.window->activeFocusItem()));
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.rootScreenType().startsWith(QLatin1String("HomeScreen")), 30000);

        // Home: something drawn has the focus. Left reaches the side rail (from the content, or
        // staying there), Down walks it to Settings, Return opens that tab.
        QTRY_VERIFY_WITH_TIMEOUT(
            drawn(app.window->activeFocusItem()) && app.window->activeFocusItem() != app.root(), 10000);
        for (int i = 0; i < 8 && focusedTabLabel(app).isEmpty(); ++i) {
            QTest::keyClick(app.window, Qt::Key_Left);
            QTest::qWait(30);
        }
        QVERIFY2(!focusedTabLabel(app).isEmpty(), qPrintable(focusedName(app.window)));
        for (int i = 0; i < 8 && focusedTabLabel(app) != QLatin1String("Settings"); ++i) {
            QTest::keyClick(app.window, Qt::Key_Down);
            QVERIFY2(drawn(app.window->activeFocusItem()) && ringShown(app.window->activeFocusItem()),
                     qPrintable(focusedName(app.window)));
        }
        QCOMPARE(focusedTabLabel(app), QStringLiteral("Settings"));
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY(findItem(app.root(), QStringLiteral("page_settings"))->isVisible());
        // Right enters the page, unless Return already did.
        if (!focusedTabLabel(app).isEmpty())
            QTest::keyClick(app.window, Qt::Key_Right);
        QTRY_COMPARE(focusedName(app.window), QStringLiteral("disconnectButton"));
        QVERIFY(drawn(app.window->activeFocusItem()) && ringShown(app.window->activeFocusItem()));
        QCOMPARE(accessibleName(app.window->activeFocusItem()), QStringLiteral("Disconnect"));

        // Down walks the page's buttons and Up comes back; Return disconnects.
        QTest::keyClick(app.window, Qt::Key_Down);
        QTRY_COMPARE(focusedName(app.window), QStringLiteral("deleteSaved"));
        QVERIFY(drawn(app.window->activeFocusItem()) && ringShown(app.window->activeFocusItem()));
        QTest::keyClick(app.window, Qt::Key_Up);
        QTRY_COMPARE(focusedName(app.window), QStringLiteral("disconnectButton"));
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.rootScreenType().startsWith(QLatin1String("LoginScreen")), 15000);

        // Back on the login screen: the server this login saved has the focus; Up climbs to
        // Connect, the password and the username field.
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(app.window), QStringLiteral("savedServer0"), 10000);
        QVERIFY(drawn(app.window->activeFocusItem()) && ringShown(app.window->activeFocusItem()));
        for (const char* name : {"connectButton", "passwordField", "usernameField"}) {
            QTest::keyClick(app.window, Qt::Key_Up);
            QTRY_COMPARE(focusedName(app.window), QString::fromLatin1(name));
            QVERIFY(drawn(app.window->activeFocusItem()) && ringShown(app.window->activeFocusItem()));
        }
    }

private:
    static void sizeRows() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
};

int main(int argc, char** argv) {
    runEndToEnd<KeysEndToEnd>(argc, argv);
}

#include "keys_e2e_test.moc"
