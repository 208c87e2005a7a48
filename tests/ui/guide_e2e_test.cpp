// The guide grid end to end: sign in to the demo panel, wait for its full guide to be stored,
// open the grid from the live tab, move the focus by keys between programmes and channels, play
// the channel of the programme on now with Select, go to the guide from the player and back,
// replay a past programme of an archived channel, and find a programme by the search. Then the
// same by mouse: leaving, the filters, and a search hit on a channel the category hides.
#include "app_driver.h"
#include "providers/guide_provider.h"
#include "providers/registry.h"
#include "qml_modules.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace app_driver;

namespace {

QObject* childOfType(QObject* page, const char* type);

struct Focus {
    int row = -1;
    double start = -1, stop = -1;
};

QObject* childOfType(QObject* page, const char* type) {
    for (QObject* child : page->findChildren<QObject*>())
        if (child->inherits(type))
            return child;
    return nullptr;
}

// Where the grid's focus is: the list's current row and the cursor's programme.
Focus focusOf(QQuickItem* page) {
    QQuickItem* grid = findItem(page, QStringLiteral("guideGrid"));
    QObject* cursor = childOfType(page, "GuideCursor");
    if (!grid || !cursor)
        return {};
    return {grid->property("currentIndex").toInt(), cursor->property("focusStart").toDouble(),
            cursor->property("focusStop").toDouble()};
}

} // namespace

class GuideEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void keysMoveAndSelectPlays() {
        SignedInApp run(PanelOptions{.channels = 40, .movies = 10, .series = 5, .guideDays = 2});
        QVERIFY(run.start());
        RunningApp& app = run.app;
        const PanelServer& panel = run.panel;
        // The login starts the guide's download; the grid reads what it stored.
        GuideProvider* guide = Providers::instance().guide();
        QTRY_VERIFY_WITH_TIMEOUT(!guide->syncing() && guide->programmeCount() > 0, 30000);
        QCOMPARE(guide->lastError(), QString());

        QTRY_VERIFY_WITH_TIMEOUT(clickNamed(app.window, QStringLiteral("guideButton")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.topPageType().startsWith(QLatin1String("GuideScreen")) && !app.stackBusy(), 10000);
        QQuickItem* page = app.topPage();
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("guideFocusedCell")), 15000);
        QVERIFY(app.find(QStringLiteral("guideNowLine")));

        // The grid opens on the first channel's programme on now.
        const double now = double(QDateTime::currentSecsSinceEpoch());
        const Focus first = focusOf(page);
        QCOMPARE(first.row, 0);
        QVERIFY(first.start <= now && now < first.stop);

        // Right goes to the next programme of the channel, Left back.
        QTest::keyClick(app.window, Qt::Key_Right);
        const Focus next = focusOf(page);
        QCOMPARE(next.row, 0);
        QVERIFY(next.start >= first.stop);
        QTest::keyClick(app.window, Qt::Key_Left);
        QCOMPARE(focusOf(page).start, first.start);

        // Down keeps the time: the moment kept is the later of the programme's start and the axis
        // start, so it lies between that start and now; the next channel's programme holds it.
        QTest::keyClick(app.window, Qt::Key_Down);
        const Focus below = focusOf(page);
        QCOMPARE(below.row, 1);
        QVERIFY(below.start <= now && first.start < below.stop);
        QTest::keyClick(app.window, Qt::Key_Up);
        const Focus back = focusOf(page);
        QCOMPARE(back.row, 0);
        QCOMPARE(back.start, first.start);

        // Select on the programme on now plays its channel live.
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.topPageType().startsWith(QLatin1String("PlayerScreen")), 15000);
        QQuickItem* player = app.topPage();
        QCOMPARE(player->property("isLive").toBool(), true);
        const ChannelRecord& firstChannel = panel.catalogue().channels.front();
        QCOMPARE(player->property("title").toString(), QString::fromStdString(firstChannel.name));
        QVERIFY2(
            player->property("url").toString().contains(QStringLiteral("/%1.").arg(firstChannel.streamId)),
            qPrintable(player->property("url").toString()));

        // In the player, channel up (the next one), then the guide key: the guide opens over the player
        // with the focus on the channel playing, and Escape comes back to that player, still on it.
        auto* controller = player->property("controller").value<QObject*>();
        QTest::keyClick(app.window, Qt::Key_PageUp);
        QTRY_COMPARE_WITH_TIMEOUT(controller->property("channelIndex").toInt(), 1, 5000);
        QTest::keyClick(app.window, Qt::Key_G);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.topPageType().startsWith(QLatin1String("GuideScreen")) && !app.stackBusy(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(focusOf(app.topPage()).row, 1, 15000);
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.topPageType().startsWith(QLatin1String("PlayerScreen")) && !app.stackBusy(), 10000);
        const ChannelRecord& secondChannel = panel.catalogue().channels.at(1);
        QCOMPARE(app.topPage(), player);
        QCOMPARE(controller->property("title").toString(), QString::fromStdString(secondChannel.name));
        QCOMPARE(controller->property("channelIndex").toInt(), 1);

        // Escape comes back to the grid, on the channel last watched; on an archived channel, Left
        // reaches a past programme and Select replays it.
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.topPageType().startsWith(QLatin1String("GuideScreen")) && !app.stackBusy(), 10000);
        page = app.topPage();
        QCOMPARE(focusOf(page).row, 1);
        QObject* rows = nullptr;
        for (QObject* child : page->findChildren<QObject*>())
            if (child->inherits("GuideGridModel"))
                rows = child;
        QVERIFY(rows);
        int archived = -1;
        for (int row = 0; archived < 0 && row < rows->property("count").toInt(); ++row) {
            QVariantMap channel;
            QMetaObject::invokeMethod(rows, "channel", Q_RETURN_ARG(QVariantMap, channel), Q_ARG(int, row));
            if (channel.value(QStringLiteral("archived")).toBool())
                archived = row;
        }
        QVERIFY2(archived >= 0, "the demo guide has an archived channel");
        for (int row = 1; row != archived; row += archived > row ? 1 : -1)
            QTest::keyClick(app.window, archived > row ? Qt::Key_Down : Qt::Key_Up);
        QTRY_COMPARE(focusOf(page).row, archived);
        for (int step = 0; step < 8 && focusOf(page).stop > now; ++step)
            QTest::keyClick(app.window, Qt::Key_Left);
        QVERIFY2(focusOf(page).stop <= now, "a programme that has ended");
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.topPageType().startsWith(QLatin1String("PlayerScreen")), 15000);
        const QString replay = app.topPage()->property("url").toString();
        QVERIFY2(replay.contains(QLatin1String("timeshift")), qPrintable(replay));

        // Programme search from the day bar: accents folded; Select on a hit moves the grid to it.
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.topPageType().startsWith(QLatin1String("GuideScreen")) && !app.stackBusy(), 10000);
        for (int row = 0; row <= archived; ++row)
            QTest::keyClick(app.window, Qt::Key_Up);
        for (int chip = 1; chip < 10; ++chip)
            QTest::keyClick(app.window, Qt::Key_Right);
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.window->activeFocusItem() &&
                                     app.window->activeFocusItem() ==
                                         app.find(QStringLiteral("guideSearchField")),
                                 5000);
        typeText(app.window, QStringLiteral("manha"));
        QObject* search = nullptr;
        for (QObject* child : page->findChildren<QObject*>())
            if (child->inherits("ProgrammeSearch"))
                search = child;
        QVERIFY(search);
        QTRY_VERIFY_WITH_TIMEOUT(
            !search->property("busy").toBool() && !search->property("results").toList().isEmpty(), 10000);
        const QVariantMap hit = search->property("results").toList().front().toMap();
        QVERIFY2(hit.value(QStringLiteral("title")).toString().contains(QStringLiteral("Manhã")),
                 qPrintable(hit.value(QStringLiteral("title")).toString()));
        QVERIFY2(hit.value(QStringLiteral("stop")).toDouble() > now, "what has not ended comes first");
        QTest::keyClick(app.window, Qt::Key_Down);
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_COMPARE(focusOf(page).row, hit.value(QStringLiteral("row")).toInt());
        QCOMPARE(focusOf(page).start, hit.value(QStringLiteral("start")).toDouble());
    }

    // By mouse only: the back arrow and the mouse's back button leave the guide; the Favourites
    // chip without favourite channels says how to add one; a programme on now found by the search
    // plays even when the category chosen hides its channel.
    void mouseLeavesFiltersAndPlaysAHiddenHit() {
        SignedInApp run(PanelOptions{.channels = 40, .movies = 10, .series = 5, .guideDays = 2});
        QVERIFY(run.start());
        RunningApp& app = run.app;
        const PanelServer& panel = run.panel;
        GuideProvider* guide = Providers::instance().guide();
        QTRY_VERIFY_WITH_TIMEOUT(!guide->syncing() && guide->programmeCount() > 0, 30000);
        const auto openGuide = [&] {
            return QTest::qWaitFor([&] { return clickNamed(app.window, QStringLiteral("guideButton")); },
                                   10000) &&
                   QTest::qWaitFor(
                       [&] {
                           return app.topPageType().startsWith(QLatin1String("GuideScreen")) &&
                                  !app.stackBusy() && app.find(QStringLiteral("guideFocusedCell"));
                       },
                       15000);
        };
        const auto left = [&] {
            return QTest::qWaitFor(
                [&] {
                    return !app.topPageType().startsWith(QLatin1String("GuideScreen")) && !app.stackBusy();
                },
                10000);
        };

        QVERIFY(openGuide());
        QVERIFY(clickNamed(app.window, QStringLiteral("guideBack")));
        QVERIFY(left());
        QVERIFY(openGuide());
        QTest::mouseClick(app.window, Qt::BackButton, Qt::NoModifier, QPoint(app.window->width() / 2, 300));
        QVERIFY(left());

        QVERIFY(openGuide());
        QQuickItem* page = app.topPage();
        QVERIFY(!app.find(QStringLiteral("guideNoFavourites")));
        QVERIFY(clickNamed(app.window, QStringLiteral("guideFavouritesChip")));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("guideNoFavourites")), 5000);
        QVERIFY(clickNamed(app.window, QStringLiteral("guideFavouritesChip")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("guideNoFavourites")), 5000);

        // The programme on now of a channel outside the first channel's category.
        const auto& channels = panel.catalogue().channels;
        const std::string category = channels.front().categoryId;
        const auto other = std::find_if(channels.begin(), channels.end(),
                                        [&](const ChannelRecord& c) { return c.categoryId != category; });
        QVERIFY(other != channels.end());
        QObject* rows = childOfType(page, "GuideGridModel");
        QVERIFY(rows);
        int otherRow = -1;
        QMetaObject::invokeMethod(rows, "rowOf", Q_RETURN_ARG(int, otherRow), Q_ARG(qint64, other->streamId));
        QVERIFY(otherRow >= 0);
        const double now = double(QDateTime::currentSecsSinceEpoch());
        QVariantMap onNow;
        QMetaObject::invokeMethod(rows, "programmeAt", Q_RETURN_ARG(QVariantMap, onNow), Q_ARG(int, otherRow),
                                  Q_ARG(double, now));
        QVERIFY(!onNow.isEmpty());

        // The category, chosen by mouse in the list.
        QVERIFY(clickNamed(app.window, QStringLiteral("guideCategoryChip")));
        QObject* popup = page->findChild<QObject*>(QStringLiteral("guideCategories"));
        QVERIFY(popup);
        QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), 5000);
        auto* list = popup->property("contentItem").value<QQuickItem*>();
        QVERIFY(list);
        QQuickItem* entry = nullptr;
        const QString wanted = QString::fromStdString(category);
        const std::function<QQuickItem*(QQuickItem*)> entryIn = [&](QQuickItem* item) -> QQuickItem* {
            const QVariant c = item->property("category");
            if (c.isValid() && !c.isNull()) {
                QObject* object = c.value<QObject*>();
                const QVariant id =
                    object ? object->property("categoryId") : c.toMap().value(QStringLiteral("categoryId"));
                if (id.toString() == wanted)
                    return item;
            }
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = entryIn(child))
                    return found;
            return nullptr;
        };
        for (int i = 0; i < 200 && !(entry = entryIn(list)); ++i) {
            // Scroll the list until the category's entry exists.
            QMetaObject::invokeMethod(list, "incrementCurrentIndex");
            QTest::qWait(20);
        }
        QVERIFY(entry);
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, entry->property("index").toInt()),
                                  Q_ARG(int, 0));
        QTest::qWait(50);
        QVERIFY(click(app.window, entry));
        QTRY_VERIFY_WITH_TIMEOUT(!rows->property("loading").toBool() && rows->property("count").toInt() > 0 &&
                                     rows->property("count").toInt() < int(channels.size()),
                                 10000);
        QMetaObject::invokeMethod(rows, "rowOf", Q_RETURN_ARG(int, otherRow), Q_ARG(qint64, other->streamId));
        QCOMPARE(otherRow, -1);

        // The search by mouse: the hit on now of the hidden channel plays it.
        QVERIFY(clickNamed(app.window, QStringLiteral("guideSearchChip")));
        QTRY_VERIFY_WITH_TIMEOUT(
            app.window->activeFocusItem() == app.find(QStringLiteral("guideSearchField")), 5000);
        // Titles may hold letters no key types: the field takes the title, Return searches.
        QQmlProperty::write(app.find(QStringLiteral("guideSearchField")), QStringLiteral("text"),
                            onNow.value(QStringLiteral("title")).toString());
        QTest::keyClick(app.window, Qt::Key_Return);
        QObject* search = childOfType(page, "ProgrammeSearch");
        QVERIFY(search);
        int hitIndex = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (search->property("busy").toBool())
                    return false;
                const QVariantList results = search->property("results").toList();
                for (int i = 0; i < results.size(); ++i) {
                    const QVariantMap hit = results[i].toMap();
                    if (hit.value(QStringLiteral("row")).toInt() < 0 &&
                        hit.value(QStringLiteral("start")).toDouble() ==
                            onNow.value(QStringLiteral("start")).toDouble() &&
                        hit.value(QStringLiteral("channelName")).toString() ==
                            QString::fromStdString(other->name)) {
                        hitIndex = i;
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        QQuickItem* results = app.find(QStringLiteral("guideSearchResults"));
        QVERIFY(results);
        QMetaObject::invokeMethod(results, "positionViewAtIndex", Q_ARG(int, hitIndex), Q_ARG(int, 0));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(results, QStringLiteral("guideSearchResult%1").arg(hitIndex)),
                                 5000);
        QQuickItem* hitItem = findItem(results, QStringLiteral("guideSearchResult%1").arg(hitIndex));
        QVERIFY2(click(app.window, hitItem), qPrintable(QStringLiteral("%1 visible %2 y %3")
                                                            .arg(hitIndex)
                                                            .arg(hitItem->isVisible())
                                                            .arg(hitItem->y())));
        QTRY_VERIFY_WITH_TIMEOUT(app.topPageType().startsWith(QLatin1String("PlayerScreen")), 15000);
        QCOMPARE(app.topPage()->property("isLive").toBool(), true);
        QCOMPARE(app.topPage()->property("title").toString(), QString::fromStdString(other->name));
    }
};

int main(int argc, char** argv) {
    runEndToEnd<GuideEndToEnd>(argc, argv);
}

#include "guide_e2e_test.moc"
