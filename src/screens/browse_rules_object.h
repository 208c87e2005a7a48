#pragma once

// The browsing screens' rules as one object QML can call.

#include <QObject>
#include <QString>
#include <QVariant>

class BrowseRules : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `rating` undefined or null when the panel gave none.
    Q_INVOKABLE bool searchShowsRating(const QVariant& rating) const;
    Q_INVOKABLE QString episodeTitle(const QString& title, qint64 episodeNum) const;
};
