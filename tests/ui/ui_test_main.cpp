#include "app_setup.h"
#include "fake_holders.h"
#include "qml_modules.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        registerAppFonts();
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerFakeHolders();
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        // Where the application's module sits in the resources.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
};

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    const std::string tests = orv::demo::inSourceTree("tests/ui");
    return quick_test_main_with_setup(argc, argv, "orv_ui", tests.c_str(), &setup);
}

#include "ui_test_main.moc"
