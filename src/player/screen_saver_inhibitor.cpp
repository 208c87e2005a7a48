/*
 * Asks the session bus for a screensaver inhibition and gives it back once it is no longer wanted.
 * setActive() records the wish, while the cookie from the asynchronous reply records what the
 * service granted, so the two can differ for a while. The reply handler settles that difference,
 * and the destructor returns a cookie still held.
 */
#include "player/screen_saver_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString interface = QStringLiteral("org.freedesktop.ScreenSaver");
constexpr int callTimeoutMs = 2000;
} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent) : QObject(parent) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    _release();
}

void ScreenSaverInhibitor::setActive(bool active) {
    if (_active == active)
        return;
    _active = active;
    emit activeChanged();
    if (_active)
        _request();
    else
        _release();
}

void ScreenSaverInhibitor::_request() {
    // At most one pending call or cookie exists at a time. Turning active off and on again during
    // a pending call sends no second Inhibit; the first reply's cookie then serves the renewed
    // wish.
    if (_pending || _cookie)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Orv Player") << QStringLiteral("Playing a video");
    // Asynchronous, so a slow or absent service never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs), this);
    _pending = true;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        _pending = false;
        QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return;
        _cookie = reply.value();
        emit inhibitionChanged();
        // Playback may have stopped while the call was on its way.
        if (!_active)
            _release();
    });
}

void ScreenSaverInhibitor::_release() {
    if (!_cookie)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("UnInhibit"));
    call << *_cookie;
    // Cleared before the signal, so isInhibiting() is already false for its receivers and a
    // repeated release sends nothing.
    _cookie.reset();
    QDBusConnection::sessionBus().asyncCall(call, callTimeoutMs);
    emit inhibitionChanged();
}
