#pragma once

// The mouse's back button goes back one level on every page, as Escape does: a press of it on
// any window of the application becomes an Escape press and release sent to that window, so
// each page (and each popup) leaves the way it does for the key. Right-click keeps its desktop
// meaning and does not go back.

#include <QObject>

class MouseBackKeys : public QObject {
    Q_OBJECT

public:
    explicit MouseBackKeys(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
