// Draws the application's screens in a chosen state with stand-in holders, for looking at
// them: orv_ui_preview SCENARIO WIDTH HEIGHT [OUTPUT.png]. With an output file it saves the
// window's picture there and exits; otherwise it stays open.
#include "app_setup.h"
#include "fake_holders.h"
#include "qml_modules.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        qWarning("usage: orv_ui_preview SCENARIO WIDTH HEIGHT [OUTPUT.png]");
        return 2;
    }
    registerAppFonts();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    registerFakeHolders();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.rootContext()->setContextProperty(QStringLiteral("previewScenario"), args[1]);
    engine.rootContext()->setContextProperty(QStringLiteral("previewWidth"), args[2].toInt());
    engine.rootContext()->setContextProperty(QStringLiteral("previewHeight"), args[3].toInt());
    engine.load(
        QUrl::fromLocalFile(QString::fromStdString(orv::demo::inSourceTree("tests/ui/preview/Preview.qml"))));
    if (engine.rootObjects().isEmpty())
        return 1;
    if (args.size() > 4) {
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        const QString out = args[4];
        // Let the blur, glows and dialogs settle before taking the picture.
        QTimer::singleShot(2500, &app, [window, out] {
            window->grabWindow().save(out);
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
