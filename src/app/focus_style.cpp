/*
 * Watches the application's input events and keeps one flag from them: a key press sets it, a
 * mouse or touch press clears it.
 */
#include "focus_style.h"

#include <QCoreApplication>
#include <QEvent>

FocusStyle::FocusStyle(QObject* parent) : QObject(parent) {
    // Sees every event of the application, before any item takes it.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool FocusStyle::isActivateKey(int key) {
    return key == Qt::Key_Select || key == Qt::Key_Enter || key == Qt::Key_Return;
}

bool FocusStyle::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        setKeysInUse(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        setKeysInUse(false);
        break;
    default:
        break;
    }
    // The base filter returns false, so the watched event still reaches its target.
    return QObject::eventFilter(watched, event);
}

void FocusStyle::setKeysInUse(bool inUse) {
    // A held key repeats its press event; bindings are notified only when the flag flips.
    if (_keysInUse == inUse)
        return;
    _keysInUse = inUse;
    emit keysInUseChanged();
}
