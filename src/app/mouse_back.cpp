/*
 * Watches the whole application for back-button events on windows, swallows them and posts Escape
 * key events instead.
 */
#include "mouse_back.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

MouseBackKeys::MouseBackKeys(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool MouseBackKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || static_cast<QMouseEvent*>(event)->button() != Qt::BackButton)
        return QObject::eventFilter(watched, event);
    // Release and double-click are swallowed without making a key, so one click gives one Escape.
    if (type == QEvent::MouseButtonPress) {
        // postEvent() takes ownership of the key events and delivers them from the event loop,
        // after this filter has returned.
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(window,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    }
    return true; // no item sees the back button itself
}
