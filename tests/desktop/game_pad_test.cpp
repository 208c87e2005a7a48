// Game controllers as keys, with SDL's virtual controller instead of hardware: the key table, the
// stick's dead zone, controllers plugged in and out while running, key presses, releases and
// repeats reaching the focused item of a real window, and one walk through the real application
// against the demo panel.
#include "app_driver.h"
#include "game_pad_keys.h"
#include "qml_modules.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <SDL.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace app_driver;

namespace {

// A game controller that exists only in SDL: every standard button and axis, set from the test.
class VirtualPad {
public:
    bool attach() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            return false;
        m_joystick = SDL_JoystickOpen(index);
        return m_joystick != nullptr;
    }
    void detach() {
        if (!m_joystick)
            return;
        // Device numbers shift as devices come and go; the instance stays.
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
        SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
    }
    ~VirtualPad() { detach(); }

    void button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0);
    }
    void axis(SDL_GameControllerAxis axis, int value) {
        SDL_JoystickSetVirtualAxis(m_joystick, axis, Sint16(value));
    }

private:
    SDL_Joystick* m_joystick = nullptr;
};

struct KeySeen {
    QEvent::Type type;
    int key;
    bool autoRepeat;
    qint64 at; // ms since the recorder started

    bool operator==(const KeySeen& other) const {
        return type == other.type && key == other.key && autoRepeat == other.autoRepeat;
    }
};

KeySeen pressed(int key, bool autoRepeat = false) {
    return {QEvent::KeyPress, key, autoRepeat, 0};
}
KeySeen released(int key) {
    return {QEvent::KeyRelease, key, false, 0};
}

// How a failed comparison names a key event (found by QTest through argument lookup).
char* toString(const KeySeen& k) {
    return qstrdup(qPrintable(QStringLiteral("%1 %2%3").arg(k.type == QEvent::KeyPress ? "press" : "release",
                                                            QKeySequence(k.key).toString(),
                                                            k.autoRepeat ? " (repeat)" : "")));
}

// The item with the focus in the window: keeps every key event it gets.
class KeyRecorder : public QQuickItem {
public:
    QList<KeySeen> keys;
    QElapsedTimer clock;

    KeyRecorder() { clock.start(); }

    // The keys without repeats, which a slow run may add while a control is held.
    QList<KeySeen> plain() const {
        QList<KeySeen> result;
        for (const KeySeen& k : keys)
            if (!k.autoRepeat)
                result.append(k);
        return result;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override { record(event); }
    void keyReleaseEvent(QKeyEvent* event) override { record(event); }

private:
    void record(QKeyEvent* event) {
        keys.append({event->type(), event->key(), event->isAutoRepeat(), clock.elapsed()});
        event->accept();
    }
};

} // namespace

// The key table and the stick's thresholds, without SDL running.
class GamePadTable : public QObject {
    Q_OBJECT

private slots:
    void keyTable_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("key");
        const auto button = [](const char* name, SDL_GameControllerButton b, Qt::Key key) {
            QTest::newRow(name) << int(GamePadControl::Button) << int(b) << 0 << int(key);
        };
        const auto axis = [](const char* name, SDL_GameControllerAxis a, int direction, Qt::Key key) {
            QTest::newRow(name) << int(GamePadControl::Axis) << int(a) << direction << int(key);
        };
        button("d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, Qt::Key_Up);
        button("d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, Qt::Key_Down);
        button("d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, Qt::Key_Left);
        button("d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Qt::Key_Right);
        button("A", SDL_CONTROLLER_BUTTON_A, Qt::Key_Select);
        button("B", SDL_CONTROLLER_BUTTON_B, Qt::Key_Back);
        button("X", SDL_CONTROLLER_BUTTON_X, Qt::Key_Info);
        button("Y", SDL_CONTROLLER_BUTTON_Y, Qt::Key_Guide);
        button("left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Qt::Key_PageUp);
        button("right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Qt::Key_PageDown);
        button("start", SDL_CONTROLLER_BUTTON_START, Qt::Key_Menu);
        button("back button has no key", SDL_CONTROLLER_BUTTON_BACK, Qt::Key_unknown);
        button("guide button has no key", SDL_CONTROLLER_BUTTON_GUIDE, Qt::Key_unknown);
        button("stick click has no key", SDL_CONTROLLER_BUTTON_LEFTSTICK, Qt::Key_unknown);
        button("out of range", SDL_CONTROLLER_BUTTON_INVALID, Qt::Key_unknown);
        axis("stick left", SDL_CONTROLLER_AXIS_LEFTX, -1, Qt::Key_Left);
        axis("stick right", SDL_CONTROLLER_AXIS_LEFTX, 1, Qt::Key_Right);
        axis("stick up", SDL_CONTROLLER_AXIS_LEFTY, -1, Qt::Key_Up);
        axis("stick down", SDL_CONTROLLER_AXIS_LEFTY, 1, Qt::Key_Down);
        axis("stick centred", SDL_CONTROLLER_AXIS_LEFTX, 0, Qt::Key_unknown);
        axis("right stick has no key", SDL_CONTROLLER_AXIS_RIGHTX, 1, Qt::Key_unknown);
        axis("trigger has no key", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1, Qt::Key_unknown);
    }
    void keyTable() {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(int, direction);
        QFETCH(int, key);
        QCOMPARE(int(keyForGamePad({GamePadControl::Kind(kind), index, direction})), key);
    }

    // A stick value walks through the dead zone and back; each step gives the direction.
    void stickDeadZoneAndHysteresis() {
        struct Step {
            int value;
            int direction;
        };
        const Step walk[] = {
            {0, 0},     {3000, 0},    {16383, 0},  {16384, 1},  {11000, 1},   {16000, 1},   {10923, 1},
            {10922, 0}, {16000, 0},   {-10000, 0}, {-16383, 0}, {-16384, -1}, {-10923, -1}, {-16000, -1},
            {32767, 1}, {-32768, -1}, {-10922, 0}, {32767, 1},  {0, 0},
        };
        int direction = 0;
        for (const Step& step : walk) {
            direction = stickDirection(direction, step.value);
            QVERIFY2(direction == step.direction, qPrintable(QStringLiteral("at %1: %2, expected %3")
                                                                 .arg(step.value)
                                                                 .arg(direction)
                                                                 .arg(step.direction)));
        }
    }
};

// A virtual controller's input as the keys of a focused item in a real window.
class GamePadKeysTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(200, 200);
        m_recorder = new KeyRecorder;
        m_recorder->setParentItem(m_window->contentItem());
        m_recorder->setFocus(true);
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(m_recorder->hasActiveFocus());
        m_keys = std::make_unique<GamePadKeys>();
        QVERIFY2(m_keys->active(), SDL_GetError());
        QCOMPARE(m_keys->controllerCount(), 0);
        QVERIFY(m_pad.attach());
        // Plugged in while running: the next polls find it.
        QTRY_COMPARE(m_keys->controllerCount(), 1);
    }
    void cleanup() {
        m_pad.detach();
        m_keys.reset();
        m_window.reset();
    }

    // Each button gives its key's press, then its release, to the focused item.
    void buttonsPressAndRelease() {
        const std::pair<SDL_GameControllerButton, Qt::Key> buttons[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Qt::Key_Down},
            {SDL_CONTROLLER_BUTTON_A, Qt::Key_Select},
            {SDL_CONTROLLER_BUTTON_B, Qt::Key_Back},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Qt::Key_PageUp},
        };
        for (const auto& [button, key] : buttons) {
            m_recorder->keys.clear();
            m_pad.button(button, true);
            QTRY_COMPARE(m_recorder->plain(), QList<KeySeen>{pressed(key)});
            m_pad.button(button, false);
            QTRY_COMPARE(m_recorder->plain(), (QList<KeySeen>{pressed(key), released(key)}));
        }
        // A control without a key gives nothing, and so does the right stick.
        m_recorder->keys.clear();
        m_pad.button(SDL_CONTROLLER_BUTTON_GUIDE, true);
        m_pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
        QTest::qWait(200);
        m_pad.button(SDL_CONTROLLER_BUTTON_GUIDE, false);
        m_pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
        QTest::qWait(100);
        QCOMPARE(m_recorder->keys, QList<KeySeen>());
    }

    // Held, a direction repeats after a delay like a held key; let go, it stops with one release.
    void heldDirectionRepeats() {
        m_pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->keys.size() >= 4, 5000);
        m_pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        QTRY_COMPARE(m_recorder->keys.last(), released(Qt::Key_Right));
        QTest::qWait(GamePadKeys::repeatDelay + 100);
        const QList<KeySeen> keys = m_recorder->keys;
        QCOMPARE(keys.first(), pressed(Qt::Key_Right));
        QCOMPARE(keys.last(), released(Qt::Key_Right));
        for (qsizetype i = 1; i + 1 < keys.size(); ++i)
            QCOMPARE(keys[i], pressed(Qt::Key_Right, true));
        // Repeats wait for the delay first (the slack covers the press's own way to the item).
        QVERIFY2(keys[1].at - keys[0].at >= GamePadKeys::repeatDelay - 100,
                 qPrintable(QString::number(keys[1].at - keys[0].at)));
    }

    // The stick turns on past half its travel, stays on through a wobble, turns off near the
    // centre; the d-pad and the stick holding one key press it once; the last one let go releases.
    void stickAndDpadShareAKey() {
        m_pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -12000); // inside the dead zone
        QTest::qWait(100);
        QCOMPARE(m_recorder->keys, QList<KeySeen>());
        m_pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -20000);
        QTRY_COMPARE(m_recorder->plain(), QList<KeySeen>{pressed(Qt::Key_Up)});
        m_pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -12000); // wobbles, stays on
        m_pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        QTest::qWait(100);
        m_pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -3000); // the stick lets go, the d-pad still holds
        QTest::qWait(100);
        QCOMPARE(m_recorder->keys.first(), pressed(Qt::Key_Up));
        QVERIFY(!m_recorder->keys.contains(released(Qt::Key_Up)));
        m_pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
        QTRY_COMPARE(m_recorder->keys.last(), released(Qt::Key_Up));
        QCOMPARE(m_recorder->keys.count(pressed(Qt::Key_Up)), 1);
        QCOMPARE(m_recorder->keys.count(released(Qt::Key_Up)), 1);
    }

    // Unplugged while a direction is held: its key is released and stops repeating; plugged in
    // again, it works again.
    void unplugReleasesHeldKeys() {
        m_pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
        QTRY_COMPARE(m_recorder->plain(), QList<KeySeen>{pressed(Qt::Key_Right)});
        m_pad.detach();
        QTRY_COMPARE(m_keys->controllerCount(), 0);
        QTRY_COMPARE(m_recorder->keys.last(), released(Qt::Key_Right));
        const qsizetype seen = m_recorder->keys.size();
        QTest::qWait(GamePadKeys::repeatDelay + 100);
        QCOMPARE(m_recorder->keys.size(), seen);

        QVERIFY(m_pad.attach());
        QTRY_COMPARE(m_keys->controllerCount(), 1);
        m_recorder->keys.clear();
        m_pad.button(SDL_CONTROLLER_BUTTON_Y, true);
        QTRY_COMPARE(m_recorder->plain(), QList<KeySeen>{pressed(Qt::Key_Guide)});
        m_pad.button(SDL_CONTROLLER_BUTTON_Y, false);
        QTRY_COMPARE(m_recorder->plain(), (QList<KeySeen>{pressed(Qt::Key_Guide), released(Qt::Key_Guide)}));
    }

    // No window has the focus: nothing is delivered anywhere.
    void nothingWithoutFocusWindow() {
        m_window->destroy(); // the focus leaves with the native window
        QTRY_VERIFY(!QGuiApplication::focusWindow());
        m_pad.button(SDL_CONTROLLER_BUTTON_A, true);
        QTest::qWait(100);
        m_pad.button(SDL_CONTROLLER_BUTTON_A, false);
        QTest::qWait(100);
        QCOMPARE(m_recorder->keys, QList<KeySeen>());
    }

private:
    std::unique_ptr<QQuickWindow> m_window;
    KeyRecorder* m_recorder = nullptr;
    std::unique_ptr<GamePadKeys> m_keys;
    VirtualPad m_pad;
};

// The first item each key event reaches (the one with active focus; the parents it goes on to
// when not taken are left out).
class KeyDelivery : public QObject {
public:
    struct Delivery {
        QEvent::Type type;
        int key;
        QPointer<QQuickItem> item;
    };
    QList<Delivery> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* item = qobject_cast<QQuickItem*>(watched);
        if (!item || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (seen.isEmpty() || seen.last().type != event->type() || seen.last().key != key)
            seen.append({event->type(), key, item});
        return false;
    }
};

QString describeItem(QQuickItem* item) {
    return item ? QStringLiteral("%1 \"%2\"")
                      .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
                : QStringLiteral("(none)");
}

bool inside(QQuickItem* item, QQuickItem* ancestor) {
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

// One walk through the application against the demo panel with the controller only: the keys
// reach the focused item, the d-pad and the stick move the focus between category cards, A opens
// the focused category, B comes back, and the d-pad goes on into the side rail.
class GamePadJourney : public QObject {
    Q_OBJECT

private slots:
    void categoriesAndRailByController() {
        SignedInApp run(PanelOptions{.channels = 40, .movies = 4, .series = 2, .guideDays = 0});
        QVERIFY(run.start());
        RunningApp& app = run.app;
        app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        // Home opens on the live categories, with the focus in them.
        QQuickItem* livePage = findItem(app.root(), QStringLiteral("page_live"));
        QVERIFY(livePage);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("categoryTile0")), 15000);
        QTRY_VERIFY2(inside(app.window->activeFocusItem(), livePage),
                     qPrintable(describeItem(app.window->activeFocusItem())));

        GamePadKeys keys;
        QVERIFY(keys.active());
        VirtualPad pad;
        QVERIFY(pad.attach());
        QTRY_COMPARE(keys.controllerCount(), 1);
        KeyDelivery delivery;
        qApp->installEventFilter(&delivery);

        // Moves a control and back; its key's press must reach the item that had the focus.
        const auto use = [&](const std::function<void(bool)>& control, Qt::Key key) {
            QQuickItem* focused = app.window->activeFocusItem();
            delivery.seen.clear();
            control(true);
            if (!QTest::qWaitFor([&] { return !delivery.seen.isEmpty(); }, 5000))
                return QStringLiteral("no press of %1").arg(QKeySequence(key).toString());
            control(false);
            if (!QTest::qWaitFor([&] { return delivery.seen.last().type == QEvent::KeyRelease; }, 5000))
                return QStringLiteral("no release of %1").arg(QKeySequence(key).toString());
            const KeyDelivery::Delivery& press = delivery.seen.first();
            if (press.type != QEvent::KeyPress || press.key != key || press.item != focused)
                return QStringLiteral("press of %1 reached %2, the focus was on %3")
                    .arg(QKeySequence(press.key).toString(), describeItem(press.item), describeItem(focused));
            return QString();
        };
        const auto button = [&](SDL_GameControllerButton b) {
            return [&pad, b](bool down) { pad.button(b, down); };
        };
        const auto stickRight = [&pad](bool pushed) {
            pad.axis(SDL_CONTROLLER_AXIS_LEFTX, pushed ? 30000 : 0);
        };
        const auto stickLeft = [&pad](bool pushed) {
            pad.axis(SDL_CONTROLLER_AXIS_LEFTX, pushed ? -30000 : 0);
        };
        const auto focusedName = [&] {
            QQuickItem* item = app.window->activeFocusItem();
            return item ? item->objectName() : QString();
        };

        // Right puts the focus on a card (the first one when none had it yet), the stick moves it
        // to the next card and back.
        QCOMPARE(use(button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Qt::Key_Right), QString());
        QTRY_VERIFY2(focusedName().startsWith(QLatin1String("categoryTile")), qPrintable(focusedName()));
        const QString card = focusedName();
        const int cardIndex = card.mid(int(qstrlen("categoryTile"))).toInt();
        QCOMPARE(use(stickRight, Qt::Key_Right), QString());
        QTRY_COMPARE(focusedName(), QStringLiteral("categoryTile%1").arg(cardIndex + 1));
        QCOMPARE(use(stickLeft, Qt::Key_Left), QString());
        QTRY_COMPARE(focusedName(), card);
        const QString category = app.window->activeFocusItem()->property("title").toString();

        QCOMPARE(use(button(SDL_CONTROLLER_BUTTON_A), Qt::Key_Select), QString());
        QTRY_VERIFY_WITH_TIMEOUT(
            app.topPageType().startsWith(QLatin1String("LiveChannelsScreen")) && !app.stackBusy(), 10000);
        QCOMPARE(app.topPage()->property("categoryName").toString(), category);

        QCOMPARE(use(button(SDL_CONTROLLER_BUTTON_B), Qt::Key_Back), QString());
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.topPageType().startsWith(QLatin1String("LiveChannelsScreen")) && !app.stackBusy(), 10000);

        QTRY_VERIFY2(inside(app.window->activeFocusItem(), livePage),
                     qPrintable(describeItem(app.window->activeFocusItem())));
        // Held, Left repeats across the cards of the row into the side rail.
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(), QStringLiteral("sideNavItem0"), 5000);
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
        QTRY_VERIFY(delivery.seen.last().type == QEvent::KeyRelease);
        QCOMPARE(use(button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Qt::Key_Down), QString());
        QTRY_COMPARE(focusedName(), QStringLiteral("sideNavItem1"));
        qApp->removeEventFilter(&delivery);
    }
};

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("orv-player-e2e"));
    GamePadTable table;
    GamePadKeysTest keys;
    int failures = QTest::qExec(&table, argc, argv);
    failures += QTest::qExec(&keys, argc, argv);
    GamePadJourney journey;
    failures += QTest::qExec(&journey, argc, argv);
    // As the other end-to-end programs: the preferences store outlives the application object.
    std::fflush(nullptr);
    std::_Exit(failures);
}

#include "game_pad_test.moc"
