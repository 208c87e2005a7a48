#pragma once

#include <QQuickFramebufferObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <mutex>

class MpvVideoPlayer;

// Shows the picture of the player page's video player (PlayerController.player) through libmpv's
// render API. The window must use the OpenGL graphics API.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant player READ player WRITE setPlayer NOTIFY playerChanged)
public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    Renderer* createRenderer() const override;

    QVariant player() const { return _playerValue; }
    void setPlayer(const QVariant& player);
    // Read by the renderer while the UI thread is blocked (synchronize).
    std::shared_ptr<MpvVideoPlayer> mpvPlayer() const { return _player.lock(); }

    // mpv's update callback arrives on one of its threads; it reaches the item through this, which
    // the item clears when it goes.
    struct UpdateTarget {
        std::mutex lock;
        MpvVideoItem* item = nullptr;
    };
    std::shared_ptr<UpdateTarget> updateTarget() const { return _updateTarget; }

signals:
    void playerChanged();

private:
    QVariant _playerValue;
    std::weak_ptr<MpvVideoPlayer> _player;
    std::shared_ptr<UpdateTarget> _updateTarget = std::make_shared<UpdateTarget>();
};
