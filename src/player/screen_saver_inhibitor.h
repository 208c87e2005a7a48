#pragma once

#include <QObject>
#include <optional>

// Keeps the desktop's screensaver from starting while `active` is true, through the
// freedesktop ScreenSaver service on the session bus. Without a session bus or that service the
// request goes nowhere and playback is unaffected.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    bool active() const { return _active; }
    void setActive(bool active);
    // Whether the service currently holds an inhibition of ours.
    bool isInhibiting() const { return _cookie.has_value(); }

signals:
    void activeChanged();
    void inhibitionChanged();

private:
    void _request();
    void _release();

    bool _active = false;
    bool _pending = false; // an Inhibit call is on its way
    std::optional<uint> _cookie;
};
