// The live picture in the application's own window against the demo panel's streams: a channel
// opened from its category shows a moving picture, and after channel up and channel down (the same
// engine loading the next address) the window shows the next channel's picture moving again; a
// channel that fails shows its error without the previous channel's picture; leaving the player
// comes back to the row of the channel last watched.
#include "app_driver.h"
#include "qml_modules.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace app_driver;

namespace {

// Sample points of the middle of the window, clear of the top bar, the banner and the controls.
template <typename Visit> void samplePicture(const QImage& image, Visit visit) {
    for (int y = image.height() * 15 / 100; y < image.height() * 55 / 100; y += 8)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 8)
            visit(x, y);
}

// Most of the sampled points are colours of the test picture, not the page's black.
bool pictureShows(const QImage& image) {
    int samples = 0, coloured = 0;
    samplePicture(image, [&](int x, int y) {
        const QColor colour = image.pixelColor(x, y);
        ++samples;
        coloured += colour.hsvSaturation() > 100 && colour.value() > 80;
    });
    return samples > 0 && coloured * 100 / samples >= 30;
}

// Some of the sampled points differ between two pictures (the test picture moves every frame).
bool pictureMoved(const QImage& before, const QImage& after) {
    int samples = 0, changed = 0;
    samplePicture(after, [&](int x, int y) {
        const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
        ++samples;
        changed +=
            std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) >
            60;
    });
    return changed > 0 && changed * 200 >= samples;
}

} // namespace

class LivePictureEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void channelChangesShowTheNextPicture() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        // A first category with channels to change between.
        PanelServer panel(
            withDemoStreams({.channels = 5, .movies = 1, .series = 1, .leadingLiveCategorySizes = {4}}));
        if (!panel.mediaReady())
            QSKIP("the demo streams could not be made");
        useDemoPanel(panel, data.path());
        RunningApp app;
        QVERIFY(app.start(data.path(), QSize(1280, 720)));
        QVERIFY(app.signIn());

        // The first category, its first channel.
        QTRY_VERIFY_WITH_TIMEOUT(app.window->activeFocusItem() &&
                                     app.window->activeFocusItem()->objectName() ==
                                         QLatin1String("categoryTile0"),
                                 10000);
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.window->activeFocusItem() &&
                                     app.window->activeFocusItem()->objectName() ==
                                         QLatin1String("channelRow0"),
                                 10000);
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.topPageType().startsWith(QLatin1String("PlayerScreen")) && !app.stackBusy(), 10000);
        QObject* controller = app.topPage()->property("controller").value<QObject*>();
        QVERIFY(controller);

        const auto playsAndMoves = [&](const char* when) {
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return controller->property("isPlaying").toBool() ||
                                    controller->property("hasError").toBool();
                         },
                         30000),
                     when);
            QVERIFY2(!controller->property("hasError").toBool(),
                     qPrintable(controller->property("error").toString()));
            QVERIFY2(QTest::qWaitFor([&] { return pictureShows(app.window->grabWindow()); }, 10000), when);
            const QImage first = app.window->grabWindow();
            QVERIFY2(QTest::qWaitFor([&] { return pictureMoved(first, app.window->grabWindow()); }, 5000),
                     when);
        };
        playsAndMoves("the first channel");
        if (QTest::currentTestFailed())
            return;

        for (const Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown}) {
            const QString before = controller->property("title").toString();
            QTest::keyClick(app.window, key);
            QTRY_VERIFY_WITH_TIMEOUT(controller->property("title").toString() != before, 5000);
            // Long past the previous stream's end: a picture still moving now is the new one's.
            QTest::qWait(1000);
            playsAndMoves(key == Qt::Key_PageUp ? "after channel up" : "after channel down");
            if (QTest::currentTestFailed())
                return;
        }

        // A channel whose stream fails: its error is not shown over the previous channel's
        // picture, and channel up from the error panel plays again.
        panel.setFault("stream", PanelFault{404});
        QTest::keyClick(app.window, Qt::Key_PageUp);
        QTRY_VERIFY_WITH_TIMEOUT(controller->property("hasError").toBool(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!pictureShows(app.window->grabWindow()), 5000);
        panel.clearFaults();
        QTest::keyClick(app.window, Qt::Key_PageUp);
        playsAndMoves("after channel up from the error panel");
        if (QTest::currentTestFailed())
            return;

        // Leaving the player comes back to the channel last watched, not the one opened.
        const int watched = controller->property("channelIndex").toInt();
        QCOMPARE(watched, 2);
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(app.window->activeFocusItem() &&
                                     app.window->activeFocusItem()->objectName() ==
                                         QStringLiteral("channelRow%1").arg(watched),
                                 10000);
    }
};

int main(int argc, char** argv) {
    runEndToEnd<LivePictureEndToEnd>(argc, argv, QStringLiteral("orv-player-live-picture-e2e"));
}

#include "live_picture_e2e_test.moc"
