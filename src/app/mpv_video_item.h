#pragma once

#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <mutex>

class MpvFrameThread;
class MpvVideoPlayer;
class QOffscreenSurface;

// Shows the picture of the player page's video player (PlayerController.player). Its frames are
// drawn by libmpv's render API on a thread of the item's own (MpvFrameThread); the item shows the
// newest one. The window must use the OpenGL graphics API.
class MpvVideoItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant player READ player WRITE setPlayer NOTIFY playerChanged)
public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    QVariant player() const { return _playerValue; }
    void setPlayer(const QVariant& player);

signals:
    void playerChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // The drawing thread reaches the item through this, which the item clears when it goes.
    struct UpdateTarget {
        std::mutex lock;
        MpvVideoItem* item = nullptr;
    };

    QVariant _playerValue;
    std::weak_ptr<MpvVideoPlayer> _player;
    std::shared_ptr<UpdateTarget> _updateTarget = std::make_shared<UpdateTarget>();
    // Made on the UI thread (where offscreen surfaces must be), used by the drawing thread.
    std::unique_ptr<QOffscreenSurface> _surface;
    // Made on the scene graph's thread, whose context its own shares; read on the UI thread only
    // outside that thread's synchronisation (which is the one place it is set).
    std::unique_ptr<MpvFrameThread> _frames;
};
