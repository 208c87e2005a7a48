#pragma once

// QML faces of the layout metrics and a few desktop services the screens need.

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
};

class AppShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    using QObject::QObject;
    static QString version();

    // Whether the module holds a component file of that name; screens that arrive later are
    // looked up this way so that the home screen holds whichever exist.
    Q_INVOKABLE bool hasComponent(const QString& fileName) const;

    // Opens a web address in the system browser. Only http and https addresses are opened:
    // the address comes from the remote configuration, and other schemes could start local
    // handlers. Gives whether the address was handed to the browser.
    Q_INVOKABLE bool openExternalUrl(const QString& address) const;
    static bool canOpenExternally(const QUrl& url);
};
