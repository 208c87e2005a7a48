// Pictures of the guide grid of the real application against the demo panel on loopback, at a
// television, a desktop and a narrow window, with its programme card, search, category list and
// an empty favourites filter: orv_guide_shots OUT_DIR. Prints the path of every PNG it saves.
#include "app_driver.h"
#include "providers/guide_provider.h"
#include "providers/registry.h"
#include "qml_modules.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace app_driver;

namespace {

int failures = 0;

bool waitFor(const std::function<bool()>& condition, int ms = 30000) {
    if (QTest::qWaitFor(condition, ms))
        return true;
    ++failures;
    return false;
}

void shot(RunningApp& app, const QString& dir, const QString& name) {
    QTest::qWait(1500); // logos arrive and the frame settles
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    app.window->grabWindow().save(path);
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
}

void resize(RunningApp& app, int width, int height) {
    app.window->resize(width, height);
    waitFor([&] { return app.window->width() == width && app.window->height() == height; }, 5000);
    QTest::qWait(300);
}

} // namespace

int main(int argc, char** argv) {
    ShotsProgram program(argc, argv, "orv_guide_shots");
    const QString out = program.outDir();
    RunningApp& app = program.signIn(PanelOptions{.channels = 120, .guideDays = 2}, QSize(1920, 1080)).app;
    GuideProvider* guide = Providers::instance().guide();
    waitFor([&] { return !guide->syncing() && guide->programmeCount() > 0; });
    waitFor([&] { return clickNamed(app.window, QStringLiteral("guideButton")); }, 10000);
    waitFor([&] { return app.topPageType().startsWith(QLatin1String("GuideScreen")) && !app.stackBusy(); });
    waitFor([&] { return app.find(QStringLiteral("guideFocusedCell")) != nullptr; });
    QTest::keyClick(app.window, Qt::Key_Down);
    QTest::keyClick(app.window, Qt::Key_Down);
    QTest::keyClick(app.window, Qt::Key_Right);
    shot(app, out, QStringLiteral("guideui-grid-1920"));
    // A programme still to come: its card.
    QTest::keyClick(app.window, Qt::Key_Right);
    QTest::keyClick(app.window, Qt::Key_Return);
    waitFor(
        [&] {
            QObject* details = app.topPage()->findChild<QObject*>(QStringLiteral("guideDetails"));
            return details && details->property("opened").toBool();
        },
        5000);
    shot(app, out, QStringLiteral("guideui-details-1920"));
    QTest::keyClick(app.window, Qt::Key_Escape);
    // The programme search from the day bar, by mouse.
    waitFor([&] { return clickNamed(app.window, QStringLiteral("guideSearchChip")); }, 5000);
    typeText(app.window, QStringLiteral("news"));
    QTest::qWait(1000);
    shot(app, out, QStringLiteral("guideui-search-1920"));
    QTest::keyClick(app.window, Qt::Key_Escape);

    resize(app, 1280, 800);
    shot(app, out, QStringLiteral("guideui-grid-1280"));
    waitFor([&] { return clickNamed(app.window, QStringLiteral("guideCategoryChip")); }, 5000);
    shot(app, out, QStringLiteral("guideui-categories-1280"));
    QTest::keyClick(app.window, Qt::Key_Escape);
    waitFor([&] { return clickNamed(app.window, QStringLiteral("guideFavouritesChip")); }, 5000);
    shot(app, out, QStringLiteral("guideui-favourites-1280"));
    clickNamed(app.window, QStringLiteral("guideFavouritesChip"));

    resize(app, 400, 800);
    shot(app, out, QStringLiteral("guideui-grid-400"));
    std::fflush(nullptr);
    std::_Exit(failures);
}
