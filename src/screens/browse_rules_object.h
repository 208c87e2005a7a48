#pragma once

// The browsing display rules as one object QML can call.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

class BrowseRules : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Material icon name of a category tile.
    Q_INVOKABLE QString iconFor(const QString& categoryName) const;
    // Gradient colours of the tile at a grid position, as "#AARRGGBB".
    Q_INVOKABLE QString gradientStart(int position) const;
    Q_INVOKABLE QString gradientEnd(int position) const;
    Q_INVOKABLE QString formatTime(const QDateTime& time) const;
    Q_INVOKABLE QString timeRange(const QDateTime& start, const QDateTime& end) const;
    Q_INVOKABLE bool canReplay(bool isPast, bool hasArchive, bool hasCatchup) const;
    // `rating` undefined or null when the panel gave none.
    Q_INVOKABLE bool posterShowsRating(const QVariant& rating) const;
    Q_INVOKABLE bool searchShowsRating(const QVariant& rating) const;
    Q_INVOKABLE QString episodeTitle(const QString& title, qint64 episodeNum) const;
};
