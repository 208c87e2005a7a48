#pragma once

// QML faces of the layout metrics and a few desktop services the screens need.

#include "config/grid_keys.h"
#include "config/responsive.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

// QML reads the device class through `deviceName` and the `is…` flags: QML cannot name enum
// values that start with a lower-case letter.
struct ResponsiveHelperForeign {
    Q_GADGET
    QML_FOREIGN(ResponsiveHelper)
    QML_VALUE_TYPE(responsiveHelper)
};

// `Responsive.of(Window.width)` gives the metrics for a width; a binding that reads the window
// width is evaluated again whenever the window is resized.
class ResponsiveAccess : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Responsive)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE ResponsiveHelper of(double windowWidth) const { return ResponsiveHelper(windowWidth); }

    // The index an arrow key moves a grid's current cell to, or -1 when the key leaves the grid
    // (see gridKeyStep); `key` is a Qt key code.
    Q_INVOKABLE int gridStep(int index, int count, int columns, int key) const;
};

class AppShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    using QObject::QObject;
    static QString version();

    // Opens a web address in the system browser. Only http and https addresses are opened:
    // the address comes from the remote configuration, and other schemes could start local
    // handlers. Gives whether the address was handed to the browser.
    Q_INVOKABLE bool openExternalUrl(const QString& address) const;
    static bool canOpenExternally(const QUrl& url);
};
