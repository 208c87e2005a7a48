/*
 * Starts the application: makes the process-wide settings, reads the command line, prepares the
 * QML engine, loads the window and runs the event loop. The order matters. The graphics API is
 * chosen before any window exists, the data folder override is stored before dataDirectory() is
 * read, and the engine is prepared before the root document loads. The result is the event loop's
 * exit code, or 1 when no window could be created.
 */
#include "app_setup.h"
#include "game_pad_keys.h"
#include "qml_modules.h"
#include "services/app_paths.h"
#include "services/config_settings.h"
#include "termination_signals.h"
#include "window_memory.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <clocale>

int main(int argc, char* argv[]) {
    // The video item renders through OpenGL; no other graphics API may be chosen, and the
    // choice must be made before the first window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv reads numbers in the C locale; the application object has just set it from the
    // environment.
    std::setlocale(LC_NUMERIC, "C");

    QCoreApplication::setApplicationName(QStringLiteral("orv-player"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORV_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orv Player"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvplayer.OrvPlayer"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Orv/icons/orv-player.png")));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orv Player, an IPTV client for Xtream panels"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder for the preferences store and caches (default: the user's data folder)."),
        QStringLiteral("dir"));
    const QCommandLineOption configBase(QStringLiteral("config-base-url"),
                                        QStringLiteral("Base address of the configuration document service."),
                                        QStringLiteral("url"));
    const QCommandLineOption configProject(
        QStringLiteral("config-project"), QStringLiteral("Project identifier of the configuration document."),
        QStringLiteral("id"));
    const QCommandLineOption configKey(QStringLiteral("config-api-key"),
                                       QStringLiteral("API key of the configuration document service."),
                                       QStringLiteral("key"));
    parser.addOptions({dataDir, configBase, configProject, configKey});
    // For --help, --version or an unknown option process() ends the program itself, so nothing
    // below runs.
    parser.process(app);

    if (parser.isSet(dataDir))
        setDataDirectoryOverride(parser.value(dataDir));
    // The config options are declared above so that process() accepts them; their values are taken
    // from the full argument list here.
    setCurrentConfigSettings(ConfigSettings::fromArguments(app.arguments()));

    // Declared after the application object, so it is destroyed before it.
    QQmlApplicationEngine engine;
    prepareApplication(engine, dataDirectory());
    quitOnTerminationSignals();
    // Queued, because exit() has no effect before the event loop runs. A failure inside load() is
    // caught by the check for root objects below.
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orv/AppWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    rememberWindowGeometry(qobject_cast<QQuickWindow*>(engine.rootObjects().first()));
    openStartSource();
    // Game controllers type into the focused window; without them (or without SDL) nothing changes.
    GamePadKeys gamePadKeys;
    return app.exec();
}
