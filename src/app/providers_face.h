#pragma once

// The holder registry's own operations for QML, as the singleton `Providers`.

#include <QObject>
#include <QQmlEngine>

class ProvidersFace : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Providers)
    QML_SINGLETON

public:
    using QObject::QObject;

    // Closes the connection and empties the catalogue and guide holders (Providers::disconnect).
    Q_INVOKABLE void disconnect();
};
