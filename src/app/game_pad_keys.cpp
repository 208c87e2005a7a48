#include "game_pad_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>

#include <SDL.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGamePad, "orv.gamepad", QtInfoMsg)

namespace {

struct Binding {
    GamePadControl::Kind kind;
    int index;
    int direction;
    Qt::Key key;
};

// The whole key map of a controller. The left stick points like the d-pad (SDL's Y axis grows
// downwards).
constexpr Binding bindings[] = {
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, Qt::Key_Up},
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, Qt::Key_Down},
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, Qt::Key_Left},
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, Qt::Key_Right},
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_A, 0, Qt::Key_Select},
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_B, 0, Qt::Key_Back},
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_X, 0, Qt::Key_Info},
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_Y, 0, Qt::Key_Guide},
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, Qt::Key_PageUp},
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, Qt::Key_PageDown},
    {GamePadControl::Button, SDL_CONTROLLER_BUTTON_START, 0, Qt::Key_Menu},
    {GamePadControl::Axis, SDL_CONTROLLER_AXIS_LEFTX, -1, Qt::Key_Left},
    {GamePadControl::Axis, SDL_CONTROLLER_AXIS_LEFTX, +1, Qt::Key_Right},
    {GamePadControl::Axis, SDL_CONTROLLER_AXIS_LEFTY, -1, Qt::Key_Up},
    {GamePadControl::Axis, SDL_CONTROLLER_AXIS_LEFTY, +1, Qt::Key_Down},
};

constexpr int stickOn = 16384;  // half the travel
constexpr int stickOff = 10923; // a third

// A held axis counts as one control, after the buttons' numbers.
constexpr int axisControl(int axis) {
    return SDL_CONTROLLER_BUTTON_MAX + axis;
}

// Polling while a controller is there keeps a held control's latency within a frame; without one
// only arrivals are looked for, which may take longer.
constexpr int pollWithControllers = 16;
constexpr int pollWithoutControllers = 250;

void sendKey(QWindow* window, QEvent::Type type, Qt::Key key, bool autoRepeat) {
    if (window)
        QCoreApplication::postEvent(window, new QKeyEvent(type, key, Qt::NoModifier, QString(), autoRepeat));
}

} // namespace

Qt::Key keyForGamePad(GamePadControl control) {
    for (const Binding& b : bindings)
        if (b.kind == control.kind && b.index == control.index &&
            (control.kind == GamePadControl::Button || b.direction == control.direction))
            return b.key;
    return Qt::Key_unknown;
}

int stickDirection(int previous, int value) {
    if (value >= stickOn)
        return 1;
    if (value <= -stickOn)
        return -1;
    if (previous > 0 && value >= stickOff)
        return 1;
    if (previous < 0 && value <= -stickOff)
        return -1;
    return 0;
}

GamePadKeys::GamePadKeys(QObject* parent) : QObject(parent) {
    // Ctrl+C and termination stay the application's: SDL would otherwise catch them and only
    // queue a quit event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        qCInfo(lcGamePad) << "game controllers unavailable:" << SDL_GetError();
        return;
    }
    m_active = true;
    m_repeatTimer.setSingleShot(true);
    m_repeatTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire a repeat early
    connect(&m_repeatTimer, &QTimer::timeout, this, &GamePadKeys::repeat);
    connect(&m_pollTimer, &QTimer::timeout, this, &GamePadKeys::poll);
    // Controllers present at start arrive as added events on the first poll, like later ones.
    m_pollTimer.start(pollWithoutControllers);
}

GamePadKeys::~GamePadKeys() {
    if (!m_active)
        return;
    for (SDL_GameController* controller : std::as_const(m_controllers))
        SDL_GameControllerClose(controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamePadKeys::poll() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            addController(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            removeController(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (const Qt::Key key = keyForGamePad({GamePadControl::Button, event.cbutton.button});
                key != Qt::Key_unknown)
                press(event.cbutton.which, event.cbutton.button, key);
            break;
        case SDL_CONTROLLERBUTTONUP:
            release(event.cbutton.which, event.cbutton.button);
            break;
        case SDL_CONTROLLERAXISMOTION:
            moveStick(event.caxis.which, event.caxis.axis, event.caxis.value);
            break;
        default:
            break;
        }
    }
}

void GamePadKeys::addController(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        qCInfo(lcGamePad) << "cannot open game controller:" << SDL_GetError();
        return;
    }
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (m_controllers.contains(id)) {
        SDL_GameControllerClose(controller); // opened twice: drop the second reference
        return;
    }
    m_controllers.insert(id, controller);
    qCDebug(lcGamePad) << "game controller added:" << SDL_GameControllerName(controller);
    m_pollTimer.setInterval(pollWithControllers);
    emit controllersChanged();
}

void GamePadKeys::removeController(int instanceId) {
    SDL_GameController* controller = m_controllers.take(instanceId);
    if (!controller)
        return;
    // Whatever it held is let go, so no key stays down or keeps repeating.
    QList<int> controls;
    for (const Held& held : std::as_const(m_held))
        if (held.pad == instanceId)
            controls.append(held.control);
    for (int control : controls)
        release(instanceId, control);
    for (auto it = m_sticks.begin(); it != m_sticks.end();)
        it = it.key().first == instanceId ? m_sticks.erase(it) : std::next(it);
    qCDebug(lcGamePad) << "game controller removed:" << SDL_GameControllerName(controller);
    SDL_GameControllerClose(controller);
    if (m_controllers.isEmpty())
        m_pollTimer.setInterval(pollWithoutControllers);
    emit controllersChanged();
}

void GamePadKeys::moveStick(int pad, int axis, int value) {
    const std::pair<int, int> stick{pad, axis};
    const int previous = m_sticks.value(stick, 0);
    const int direction = stickDirection(previous, value);
    if (direction == previous)
        return;
    m_sticks.insert(stick, direction);
    release(pad, axisControl(axis));
    if (const Qt::Key key = keyForGamePad({GamePadControl::Axis, axis, direction}); key != Qt::Key_unknown)
        press(pad, axisControl(axis), key);
}

bool GamePadKeys::keyHeld(Qt::Key key) const {
    return std::any_of(m_held.cbegin(), m_held.cend(), [key](const Held& held) { return held.key == key; });
}

void GamePadKeys::press(int pad, int control, Qt::Key key) {
    // Only the window with the keyboard focus takes controller input, like the keyboard's.
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return;
    // Two controls holding one key (the d-pad and the stick) press it once.
    const bool alreadyDown = keyHeld(key);
    m_held.append({pad, control, key, window});
    if (alreadyDown)
        return;
    sendKey(window, QEvent::KeyPress, key, false);
    m_repeatKey = key;
    m_repeatWindow = window;
    m_repeatTimer.start(repeatDelay);
}

void GamePadKeys::release(int pad, int control) {
    const auto it = std::find_if(m_held.begin(), m_held.end(), [&](const Held& held) {
        return held.pad == pad && held.control == control;
    });
    if (it == m_held.end())
        return;
    const Held held = *it;
    m_held.erase(it);
    if (keyHeld(held.key))
        return;
    sendKey(held.window, QEvent::KeyRelease, held.key, false);
    if (held.key == m_repeatKey) {
        m_repeatTimer.stop();
        m_repeatKey = Qt::Key_unknown;
    }
}

void GamePadKeys::repeat() {
    // A window that lost the focus stops getting repeats.
    if (!m_repeatWindow || m_repeatWindow != QGuiApplication::focusWindow() || !keyHeld(m_repeatKey))
        return;
    sendKey(m_repeatWindow, QEvent::KeyPress, m_repeatKey, true);
    m_repeatTimer.start(repeatInterval);
}
