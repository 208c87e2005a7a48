// Pictures of the player page of the real application against the demo panel on loopback, for
// looking at them: orv_player_shots OUT_DIR. The demo film with two audio languages and two
// subtitle tracks of its own is opened with the panel's subtitle files; the pictures show the
// track picker and a cue that asks for the top of the picture ({\an8}). Prints every PNG's path.
#include "app_driver.h"

#include "screens/player_controller.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(OrvPlugin)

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

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("orv-player-shots"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: orv_player_shots OUT_DIR\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);

    QTemporaryDir data;
    PanelOptions options;
    options.mediaDir = ORV_DEMO_MEDIA_CACHE;
    PanelServer panel(options);
    useDemoPanel(panel, data.path());
    RunningApp running;
    app = &running;
    if (!running.start(data.path(), QSize(1280, 720)) || !running.signIn()) {
        std::fprintf(stderr, "the application did not reach the home screen\n");
        std::_Exit(1);
    }
    if (!QTest::qWaitFor([&] { return panel.mediaReady(); }, 120000)) {
        std::fprintf(stderr, "the demo streams are not ready\n");
        std::_Exit(1);
    }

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
    QQmlExpression push(qmlContext(running.window), running.window,
                        QStringLiteral("AppNavigator.push(\"PlayerScreen.qml\", %1)")
                            .arg(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))));
    push.evaluate();
    if (push.hasError())
        std::fprintf(stderr, "%s\n", qPrintable(push.error().toString()));

    PlayerController* playback = nullptr;
    waitFor([&] {
        QQuickItem* page = running.topPage();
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
    if (QObject* picker = running.topPage()->findChild<QObject*>(QStringLiteral("trackPicker")))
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
