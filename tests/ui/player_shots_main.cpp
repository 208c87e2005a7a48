// Pictures of the player page of the real application against the demo panel on loopback, for
// looking at them: orv_player_shots OUT_DIR. The demo film with two audio languages and two
// subtitle tracks of its own is opened with the panel's subtitle files; the pictures show the
// track picker and a cue that asks for the top of the picture ({\an8}). Prints every PNG's path.
// With "zap" after OUT_DIR: a live channel opened with its category's channels, changed by keys,
// at 1920x1080 and 400 px wide: the banner after a change, the number entry and the channel list
// (zap-*.png).
#include "app_driver.h"
#include "qml_modules.h"

#include "screens/player_controller.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace app_driver;

namespace {

RunningApp* app = nullptr;
QString outDir;
int failures = 0;

bool waitFor(const std::function<bool()>& condition, int ms = 30000) {
    if (QTest::qWaitFor(condition, ms))
        return true;
    ++failures;
    std::fprintf(stderr, "a wait ran out\n");
    return false;
}

void shot(const QString& name) {
    QTest::qWait(1200); // the sheet's opening and the picture settle
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    app->window->grabWindow().save(path);
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
}

void push(const QJsonObject& arguments) {
    QQmlExpression push(qmlContext(app->window), app->window,
                        QStringLiteral("AppNavigator.push(\"PlayerScreen.qml\", %1)")
                            .arg(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))));
    push.evaluate();
    if (push.hasError())
        std::fprintf(stderr, "%s\n", qPrintable(push.error().toString()));
}

PlayerController* openedPlayer(const std::function<bool(PlayerController&)>& ready) {
    PlayerController* playback = nullptr;
    waitFor([&] {
        QQuickItem* page = app->topPage();
        playback = page ? page->findChild<PlayerController*>() : nullptr;
        return playback && ready(*playback);
    });
    if (!playback) {
        std::fprintf(stderr, "the player did not open\n");
        std::_Exit(1);
    }
    return playback;
}

void key(int key, const QString& text = {}) {
    QTest::keyClick(app->window, Qt::Key(key), Qt::NoModifier);
    Q_UNUSED(text);
}

// The first ten channels of the demo panel, as the channel list hands them to the player.
int zapShots(PanelServer& panel) {
    QJsonArray channels;
    const auto& all = panel.catalogue().channels;
    for (size_t i = 0; i < std::min<size_t>(10, all.size()); ++i)
        channels.append(QJsonObject{
            {QStringLiteral("streamId"), double(all[i].streamId)},
            {QStringLiteral("name"), QString::fromStdString(all[i].name)},
            {QStringLiteral("logo"),
             all[i].iconPath.empty() ? QString() : QString::fromStdString(panel.absolute(all[i].iconPath))},
            {QStringLiteral("num"), all[i].num},
            {QStringLiteral("url"), QString::fromStdString(panel.baseUrl() + "/live/demo/demo/" +
                                                           std::to_string(all[i].streamId) + ".ts")}});
    const QJsonObject first = channels.at(0).toObject();
    push({{QStringLiteral("title"), first.value(QStringLiteral("name"))},
          {QStringLiteral("url"), first.value(QStringLiteral("url"))},
          {QStringLiteral("isLive"), true},
          {QStringLiteral("subtitles"), QJsonArray()},
          {QStringLiteral("channels"), channels},
          {QStringLiteral("channelIndex"), 0}});
    PlayerController* playback = openedPlayer([](PlayerController& p) { return p.isPlaying(); });

    for (const QSize size : {QSize(1920, 1080), QSize(400, 720)}) {
        const QString suffix = QString::number(size.width());
        app->window->resize(size);
        QTest::qWait(500);
        // A change: the banner with the next channel's programmes, the picture of the new stream.
        key(Qt::Key_PageUp);
        waitFor([&] { return playback->bannerVisible() && playback->isPlaying() && !playback->isLoading(); });
        shot(QStringLiteral("zap-banner-") + suffix);
        // One digit that longer numbers begin with: the entry box waits for more.
        key(Qt::Key_1);
        QTest::qWait(100);
        app->window->grabWindow().save(
            QDir(outDir).filePath(QStringLiteral("zap-number-") + suffix + ".png"));
        std::printf("%s\n",
                    qPrintable(QDir(outDir).filePath(QStringLiteral("zap-number-") + suffix + ".png")));
        waitFor([&] { return playback->numberEntry().isEmpty(); });
        // The list, focus on the playing channel, one step down.
        key(Qt::Key_L);
        waitFor([&] { return playback->channelListVisible(); });
        key(Qt::Key_Down);
        shot(QStringLiteral("zap-overlay-") + suffix);
        key(Qt::Key_Escape);
        waitFor([&] { return !playback->channelListVisible(); });
        QTest::qWait(4200); // the banner goes
    }
    std::fflush(stdout);
    std::_Exit(failures == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char** argv) {
    ShotsProgram program(argc, argv, "orv_player_shots");
    outDir = program.outDir();

    SignedInApp& run = program.signIn(withDemoStreams({}), QSize(1280, 720));
    PanelServer& panel = run.panel;
    app = &run.app;
    if (!QTest::qWaitFor([&] { return panel.mediaReady(); }, 120000)) {
        std::fprintf(stderr, "the demo streams are not ready\n");
        std::_Exit(1);
    }

    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("zap"))
        return zapShots(panel);

    // The film, pushed as a movie screen pushes it: address, title and the panel's subtitle files.
    const MovieRecord& film = panel.catalogue().movies.at(1);
    QJsonArray subtitles;
    for (const auto& track : film.infoSubtitles)
        subtitles.append(QJsonObject{
            {QStringLiteral("language"), QString::fromStdString(track.language.value_or("Unknown"))},
            {QStringLiteral("url"), QString::fromStdString(panel.absolute(track.path))}});
    const QJsonObject arguments{
        {QStringLiteral("title"), QString::fromStdString(film.name)},
        {QStringLiteral("url"), QString::fromStdString(panel.baseUrl() + "/movie/demo/demo/" +
                                                       std::to_string(film.streamId) + ".mkv")},
        {QStringLiteral("isLive"), false},
        {QStringLiteral("subtitles"), subtitles}};
    QQmlExpression push(qmlContext(app->window), app->window,
                        QStringLiteral("AppNavigator.push(\"PlayerScreen.qml\", %1)")
                            .arg(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))));
    push.evaluate();
    if (push.hasError())
        std::fprintf(stderr, "%s\n", qPrintable(push.error().toString()));

    PlayerController* playback = nullptr;
    waitFor([&] {
        QQuickItem* page = app->topPage();
        playback = page ? page->findChild<PlayerController*>() : nullptr;
        return playback && playback->isPlaying() && playback->tracks().size() == 4;
    });
    if (!playback) {
        std::fprintf(stderr, "the player did not open\n");
        std::_Exit(1);
    }

    // The picker: the film's two audio languages, its two subtitle tracks, then the panel's files.
    playback->_showSubtitlePicker();
    shot(QStringLiteral("subs-picker-tracks"));
    for (const auto& track : playback->tracks())
        std::fprintf(stderr, "track %s %lld %s%s\n", track.kind == MediaTrackKind::audio ? "audio" : "sub",
                     track.id, track.label().c_str(), track.selected ? " selected" : "");
    if (QObject* picker = app->topPage()->findChild<QObject*>(QStringLiteral("trackPicker")))
        QMetaObject::invokeMethod(picker, "close");
    QTest::qWait(500);

    // A SubRip file served without a charset whose first cue starts with {\an8}: at the top.
    playback->_loadSubtitle(0);
    waitFor([&] { return playback->subtitleIndex() == 0; });
    playback->seekFromSlider(2000);
    waitFor([&] { return playback->subtitleAtTop() && !playback->subtitleText().isEmpty(); });
    playback->_playOrPause();
    shot(QStringLiteral("subs-an8-top"));

    // The next cue of the same file, at the bottom as usual.
    playback->seekFromSlider(7000);
    waitFor([&] { return !playback->subtitleAtTop() && !playback->subtitleText().isEmpty(); });
    shot(QStringLiteral("subs-bottom-entities"));

    std::fflush(stdout);
    std::_Exit(failures == 0 ? 0 : 1);
}
