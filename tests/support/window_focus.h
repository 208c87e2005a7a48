#pragma once

// What has the keys' focus in a window, for the journeys driven by keys.
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QtTest/QtTest>

// The focused item's objectName; an item without a name is told by its type, so that a failure
// says where the focus went. Empty when nothing has the focus.
inline QString focusedName(QQuickWindow* window) {
    QQuickItem* item = window->activeFocusItem();
    if (!item)
        return QString();
    return item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                        : item->objectName();
}

// Waits until the item named `name` has the focus.
inline bool focusBecomes(QQuickWindow* window, const QString& name, int timeout = 10000) {
    return QTest::qWaitFor([&] { return focusedName(window) == name; }, timeout);
}

// Fails the test function unless the focus reaches `name` in the journey's window; says where it is.
#define FOCUS_IS(journey, name)                                                                              \
    QVERIFY2(focusBecomes((journey).app.window, name),                                                       \
             qPrintable(QStringLiteral("focus on \"%1\", expected \"%2\"")                                   \
                            .arg(focusedName((journey).app.window), name)))
