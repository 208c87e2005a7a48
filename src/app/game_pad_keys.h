#pragma once

// Game controllers (through SDL's game-controller layer) as a keyboard: every button or stick
// direction that has a key in the table becomes that key's press and release, sent to the
// application's focused window, so the screens need no code of their own for controllers.
// Controllers may come and go while the application runs. A held control repeats like a held
// key. When SDL cannot start there are simply no controllers.

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <utility>

struct _SDL_GameController;

// A control of a game controller in SDL's numbering (SDL_GameControllerButton,
// SDL_GameControllerAxis): a button, or one direction (-1 or +1) of an axis.
struct GamePadControl {
    enum Kind { Button, Axis };
    Kind kind = Button;
    int index = -1;
    int direction = 0;
};

// The key a control stands for; Qt::Key_unknown for a control with none.
Qt::Key keyForGamePad(GamePadControl control);

// Where a stick axis points (-1, 0 or +1) given where it pointed before and its value now
// (-32768..32767). It takes half the travel to turn a direction on but falling below a third to
// turn it off, so neither a resting stick's drift nor a value near the edge makes it chatter.
int stickDirection(int previous, int value);

class GamePadKeys : public QObject {
    Q_OBJECT

public:
    // Delay before a held control repeats, and the time between repeats, in milliseconds.
    static constexpr int repeatDelay = 400;
    static constexpr int repeatInterval = 80;

    explicit GamePadKeys(QObject* parent = nullptr);
    ~GamePadKeys() override;

    // False when SDL could not start; then nothing is polled.
    bool active() const { return m_active; }
    int controllerCount() const { return int(m_controllers.size()); }

signals:
    void controllersChanged();

private:
    // One control held down on one controller, the key it holds and the window that got the
    // press (which gets the release too, even if the focus moved meanwhile).
    struct Held {
        int pad;
        int control;
        Qt::Key key;
        QPointer<QWindow> window;
    };

    void poll();
    void addController(int deviceIndex);
    void removeController(int instanceId);
    void moveStick(int pad, int axis, int value);
    void press(int pad, int control, Qt::Key key);
    void release(int pad, int control);
    void repeat();
    bool keyHeld(Qt::Key key) const;

    bool m_active = false;
    QTimer m_pollTimer;
    QTimer m_repeatTimer;
    QHash<int, _SDL_GameController*> m_controllers; // by SDL instance id
    QList<Held> m_held;
    QMap<std::pair<int, int>, int> m_sticks; // (pad, axis) -> direction
    // The key that repeats: the last one pressed, while it stays held.
    Qt::Key m_repeatKey = Qt::Key_unknown;
    QPointer<QWindow> m_repeatWindow;
};
