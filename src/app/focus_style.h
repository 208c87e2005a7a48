#pragma once

// Whether the focus look is drawn. A remote, a keyboard or a game-pad user needs the ring on
// the focused item at every moment; a mouse or touch user does not want a ring on whatever was
// focused last. So the ring shows from the first key press until the next pointer press, and
// from start (a remote user has nothing else to go by).

#include <QObject>
#include <QQmlEngine>

class FocusStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keysInUse READ keysInUse NOTIFY keysInUseChanged)

public:
    explicit FocusStyle(QObject* parent = nullptr);

    bool keysInUse() const { return _keysInUse; }
    // The keys that press the focused item: the remote's Select, Enter and Return.
    Q_INVOKABLE static bool isActivateKey(int key);

signals:
    void keysInUseChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setKeysInUse(bool inUse);

    bool _keysInUse = true;
};
