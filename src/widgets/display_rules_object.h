#pragma once

// The widgets' display rules as one object QML can call.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>
#include <string>

class DisplayRules : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Material icon name of a category tile.
    Q_INVOKABLE QString iconFor(const QString& categoryName) const;
    // Gradient colours of the tile at a grid position, as "#AARRGGBB".
    Q_INVOKABLE QString gradientStart(int position) const;
    Q_INVOKABLE QString gradientEnd(int position) const;
    Q_INVOKABLE QString timeRange(const QDateTime& start, const QDateTime& end) const;
    Q_INVOKABLE bool canReplay(bool isPast, bool hasArchive, bool hasCatchup) const;
    // `rating` undefined or null when the panel gave none.
    Q_INVOKABLE bool posterShowsRating(const QVariant& rating) const;
};

// A rating handed from QML: undefined and null mean the panel gave none.
std::optional<std::string> optionalRating(const QVariant& value);
