// The player page driven by keys only in the real window against the demo panel's streams, each
// step checking the focused item (and what a screen reader is told about it). One journey per
// process (`orv_player_e2e journey`):
//  filmTrackPicker     a film with two audio languages and subtitle tracks: the page is announced
//                      as what it plays; `s` opens the sheet with the focus on the subtitle choice
//                      in effect, every entry named, the audio track playing marked; Up/Down
//                      move, Select picks without pausing the film; the sheet keeps the focus
//                      when the controls fade; Escape closes only the sheet.
//  errorAndButtons     a stream the panel does not have: the error says so and Retry has the focus
//                      at once; Retry plays; Down into the buttons, Right past the last one stays
//                      there.
//  numberAndGuide      a number not in the list says so; from a live player the guide plays the
//                      channel below in the same player, Escape comes back to the guide, then to
//                      the list on the channel last watched.
#include "app_driver.h"
#include "providers/guide_provider.h"
#include "providers/list_models.h"
#include "providers/registry.h"
#include "qml_modules.h"
#include "screens/player_controller.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QtTest/QtTest>

using namespace app_driver;

namespace {

QAccessibleInterface* accessibleOf(QQuickItem* item) {
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}

QString accessibleName(QQuickItem* item) {
    QAccessibleInterface* accessible = accessibleOf(item);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The focus ring inside the item is showing (it is the child with a `shown` property).
bool ringShown(QQuickItem* item) {
    if (!item)
        return false;
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        const QVariant shown = child->property("shown");
        if ((shown.isValid() && shown.toBool() && child->isVisible()) || ringShown(child))
            return true;
    }
    return false;
}

void collectVisible(QQuickItem* root, const QString& name, QList<QQuickItem*>& found) {
    if (!root || !root->isVisible())
        return;
    if (root->objectName() == name)
        found.append(root);
    const auto children = root->childItems();
    for (QQuickItem* child : children)
        collectVisible(child, name, found);
}

PanelOptions options() {
    return withDemoStreams(
        {.channels = 30, .movies = 4, .series = 2, .leadingLiveCategorySizes = {12}, .guideDays = 1});
}

struct Journey : SignedInApp {
    Journey() : SignedInApp(options()) {}

    bool start() {
        return SignedInApp::start() && QTest::qWaitFor([&] { return panel.mediaReady(); }, 180000);
    }
    // Pushes the player page as the movie screen does, with the given arguments.
    void pushPlayer(const QJsonObject& arguments) {
        QQmlExpression push(
            qmlContext(app.window), app.window,
            QStringLiteral("AppNavigator.pushPlayer(%1)")
                .arg(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))));
        push.evaluate();
        QVERIFY2(!push.hasError(), qPrintable(push.error().toString()));
    }
    PlayerController* controller() const {
        QQuickItem* page = app.topPage();
        return page ? page->findChild<PlayerController*>() : nullptr;
    }
    QJsonObject film(int index, bool withSubtitles) const {
        const MovieRecord& film = panel.catalogue().movies.at(size_t(index));
        QJsonArray subtitles;
        if (withSubtitles)
            for (const auto& track : film.infoSubtitles)
                subtitles.append(QJsonObject{
                    {QStringLiteral("language"), QString::fromStdString(track.language.value_or("Unknown"))},
                    {QStringLiteral("url"), QString::fromStdString(panel.absolute(track.path))}});
        return {{QStringLiteral("title"), QString::fromStdString(film.name)},
                {QStringLiteral("url"), QString::fromStdString(panel.baseUrl() + "/movie/demo/demo/" +
                                                               std::to_string(film.streamId) + ".mkv")},
                {QStringLiteral("isLive"), false},
                {QStringLiteral("subtitles"), subtitles}};
    }
};

} // namespace

class PlayerEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void filmTrackPicker() {
        Journey j;
        QVERIFY(j.start());
        const QJsonObject film = j.film(1, true);
        j.pushPlayer(film);
        QVERIFY(j.onPage("PlayerScreen"));
        PlayerController* playback = j.controller();
        QVERIFY(playback);
        QTRY_VERIFY_WITH_TIMEOUT(playback->isPlaying() && playback->tracks().size() == 4, 30000);

        // The page itself has the focus and says what plays.
        QQuickItem* page = j.app.topPage();
        QCOMPARE(j.app.window->activeFocusItem(), page);
        QCOMPARE(accessibleName(page),
                 QStringLiteral("Playing ") + film.value(QStringLiteral("title")).toString());
        QVERIFY(accessibleOf(page) && accessibleOf(page)->role() != QAccessible::NoRole);

        // `s`: the sheet with the focus on the subtitle choice in effect.
        j.key(Qt::Key_S);
        FOCUS_IS(j, QStringLiteral("trackEntry"));
        QQuickItem* first = j.app.window->activeFocusItem();
        QVERIFY(first->property("marked").toBool());
        QCOMPARE(first->property("section").toString(), QStringLiteral("subtitles"));
        QVERIFY(ringShown(first));
        // Every entry is named; the audio track playing is marked.
        QList<QQuickItem*> entries;
        collectVisible(j.app.root(), QStringLiteral("trackEntry"), entries);
        const int panelFiles = film.value(QStringLiteral("subtitles")).toArray().size();
        QCOMPARE(entries.size(), 2 + 1 + 2 + panelFiles);
        int audioMarked = 0;
        for (QQuickItem* entry : entries) {
            QVERIFY2(!accessibleName(entry).isEmpty(), "an entry without a name");
            QCOMPARE(accessibleName(entry), entry->property("label").toString());
            audioMarked +=
                entry->property("section") == QLatin1String("audio") && entry->property("marked").toBool();
        }
        QCOMPARE(audioMarked, 1);

        // Down and Up move between the entries; the film plays on.
        j.key(Qt::Key_Down);
        QTRY_VERIFY(j.app.window->activeFocusItem() != first &&
                    focusedName(j.app.window) == QLatin1String("trackEntry"));
        j.key(Qt::Key_Up);
        QTRY_COMPARE(j.app.window->activeFocusItem(), first);
        QVERIFY(playback->isPlaying());

        // Up to the audio track not playing; Select picks it, closes the sheet, and the film plays.
        QQuickItem* other = nullptr;
        for (int step = 0; step < 8 && !other; ++step) {
            QQuickItem* focused = j.app.window->activeFocusItem();
            if (focused->property("section") == QLatin1String("audio") &&
                !focused->property("marked").toBool())
                other = focused;
            else
                j.key(Qt::Key_Up);
        }
        QVERIFY2(other, "the audio track not playing");
        const QString wanted = other->property("label").toString();
        j.key(Qt::Key_Select);
        QTRY_COMPARE(j.app.window->activeFocusItem(), page);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QVariant& track : playback->audioTracks())
                    if (track.toMap().value(QStringLiteral("selected")).toBool())
                        return track.toMap().value(QStringLiteral("label")).toString() == wanted;
                return false;
            }(),
            10000);
        QVERIFY(playback->isPlaying());

        // The sheet keeps the focus when the controls fade (after their 8 s).
        j.key(Qt::Key_S);
        FOCUS_IS(j, QStringLiteral("trackEntry"));
        QTRY_VERIFY_WITH_TIMEOUT(!playback->overlayVisible(), 20000);
        QTest::qWait(100);
        QCOMPARE(focusedName(j.app.window), QStringLiteral("trackEntry"));
        // Escape closes the sheet only.
        j.key(Qt::Key_Escape);
        QTRY_COMPARE(j.app.window->activeFocusItem(), page);
        QVERIFY(j.onPage("PlayerScreen"));
        QCOMPARE(j.app.topPage(), page);
        QVERIFY(playback->isPlaying());
    }

    void errorAndButtons() {
        Journey j;
        QVERIFY(j.start());
        j.panel.setFault("stream", PanelFault{404});
        const QJsonObject film = j.film(0, false);
        j.pushPlayer(film);
        QVERIFY(j.onPage("PlayerScreen"));
        PlayerController* playback = j.controller();
        QTRY_VERIFY_WITH_TIMEOUT(playback->hasError(), 30000);
        QCOMPARE(playback->error(),
                 QStringLiteral("Playback failed: \"%1\": The channel's stream was not found (404)")
                     .arg(film.value(QStringLiteral("title")).toString()));
        // Retry has the focus as soon as the error shows.
        FOCUS_IS(j, QStringLiteral("playerRetryButton"));

        j.panel.clearFaults();
        j.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(playback->isPlaying(), 30000);
        QTRY_COMPARE(j.app.window->activeFocusItem(), j.app.topPage());

        // Down into the buttons; Right past the last one keeps the focus there.
        for (int i = 0; i < 2 && focusedName(j.app.window) != QLatin1String("playerPlayPause"); ++i) {
            j.key(Qt::Key_Down);
            QTest::qWait(50);
        }
        FOCUS_IS(j, QStringLiteral("playerPlayPause"));
        QString last;
        for (int i = 0; i < 10; ++i) {
            j.key(Qt::Key_Right);
            QQuickItem* focused = j.app.window->activeFocusItem();
            QVERIFY2(
                focused && focused != j.app.topPage() && ringShown(focused),
                qPrintable(
                    QStringLiteral("after Right %1: focus on \"%2\"").arg(i).arg(focusedName(j.app.window))));
            last = focused->objectName();
        }
        QVERIFY(last.startsWith(QLatin1String("player")));
        QVERIFY(playback->isPlaying());
    }

    void numberAndGuide() {
        Journey j;
        QVERIFY(j.start());
        GuideProvider* guide = Providers::instance().guide();
        QTRY_VERIFY_WITH_TIMEOUT(!guide->syncing() && guide->programmeCount() > 0, 60000);

        // A live list numbered 21 to 23: 2 and 0 name no channel (nor begin a number); the
        // player says so.
        {
            QJsonArray channels;
            for (int i = 0; i < 3; ++i) {
                const ChannelRecord& channel = j.panel.catalogue().channels.at(size_t(i));
                channels.append(
                    QJsonObject{{QStringLiteral("streamId"), double(channel.streamId)},
                                {QStringLiteral("name"), QString::fromStdString(channel.name)},
                                {QStringLiteral("num"), 21 + i},
                                {QStringLiteral("url"),
                                 QString::fromStdString(j.panel.baseUrl() + "/live/demo/demo/" +
                                                        std::to_string(channel.streamId) + ".ts")}});
            }
            const QJsonObject first = channels.at(0).toObject();
            j.pushPlayer({{QStringLiteral("title"), first.value(QStringLiteral("name"))},
                          {QStringLiteral("url"), first.value(QStringLiteral("url"))},
                          {QStringLiteral("isLive"), true},
                          {QStringLiteral("channels"), channels},
                          {QStringLiteral("channelIndex"), 0}});
            QVERIFY(j.onPage("PlayerScreen"));
            j.key(Qt::Key_2);
            j.key(Qt::Key_0);
            QTRY_VERIFY_WITH_TIMEOUT(j.app.find(QStringLiteral("numberEntry")) &&
                                         accessibleName(j.app.find(QStringLiteral("numberEntry"))) ==
                                             QStringLiteral("No channel 20 in this list"),
                                     5000);
            QCOMPARE(j.controller()->playingIndex(), 0);
            j.key(Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(
                findItem(j.app.root(), QStringLiteral("appStack"))->property("depth").toInt() == 1 &&
                    !j.app.stackBusy(),
                10000);
        }

        // The first category, its first channel.
        FOCUS_IS(j, QStringLiteral("categoryTile0"));
        j.key(Qt::Key_Return);
        QVERIFY(j.onPage("LiveChannelsScreen"));
        FOCUS_IS(j, QStringLiteral("channelRow0"));
        j.key(Qt::Key_Return);
        QVERIFY(j.onPage("PlayerScreen"));
        QQuickItem* player = j.app.topPage();
        PlayerController* playback = j.controller();
        QVERIFY(playback && playback->hasChannels());

        // The guide over the player, at the channel playing; Down, Select plays the next channel
        // in the same player.
        j.key(Qt::Key_G);
        QVERIFY(j.onPage("GuideScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(j.app.find(QStringLiteral("guideFocusedCell")), 15000);
        j.key(Qt::Key_Down);
        QTest::qWait(200);
        j.key(Qt::Key_Return);
        QVERIFY(j.onPage("PlayerScreen"));
        QCOMPARE(j.app.topPage(), player);
        QTRY_COMPARE(playback->playingIndex(), 1);
        QCOMPARE(playback->title(), QString::fromStdString(playback->ring().at(1).name));
        int players = 0;
        QQuickItem* stack = findItem(j.app.root(), QStringLiteral("appStack"));
        for (int i = 0; i < stack->property("depth").toInt(); ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(stack, "get", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            players +=
                item && QString::fromLatin1(item->metaObject()->className()).startsWith("PlayerScreen");
        }
        QCOMPARE(players, 1);

        // Back: the guide; Back again: the list, on the channel last watched.
        j.key(Qt::Key_Escape);
        QVERIFY(j.onPage("GuideScreen"));
        j.key(Qt::Key_Escape);
        QVERIFY(j.onPage("LiveChannelsScreen"));
        FOCUS_IS(j, QStringLiteral("channelRow1"));
    }
};

int main(int argc, char** argv) {
    runEndToEnd<PlayerEndToEnd>(argc, argv, QStringLiteral("orv-player-page-e2e"));
}

#include "player_e2e_test.moc"
