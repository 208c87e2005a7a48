/*
 * Puts the newest frame of a drawing thread into the scene graph and creates that thread on
 * demand. Entering a window asks for a polish, which makes the offscreen surface on the UI thread;
 * the update that follows lets updatePaintNode start the thread with a context sharing the scene
 * graph's. After that a finished frame queues an update of the item, and the update takes the
 * frame. The thread's callback reaches the item through a locked target that both sides own, so a
 * late callback finds null in place of a destroyed item.
 */
#include "mpv_video_item.h"

#include "mpv_frame_thread.h"
#include "player/mpv_video_player.h"

#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QtQuick/qsgtexture_platform.h>

namespace {

// Shows one of the drawing thread's textures; owns the scene graph's wrapper of it.
class FrameNode : public QSGSimpleTextureNode {
public:
    void show(QSGTexture* texture) {
        // The node switches to the new wrapper before reset deletes the old one, so it never
        // points at a deleted texture.
        setTexture(texture);
        _texture.reset(texture);
    }

private:
    std::unique_ptr<QSGTexture> _texture;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    _updateTarget->item = this;
}

MpvVideoItem::~MpvVideoItem() {
    {
        // Taking the lock waits out a callback that is already using the pointer; later callbacks
        // see null.
        std::lock_guard guard(_updateTarget->lock);
        _updateTarget->item = nullptr;
    }
    // The thread ends mpv's render context and its textures before its surface goes.
    _frames.reset();
    _surface.reset();
}

void MpvVideoItem::setPlayer(const QVariant& player) {
    const auto next = std::dynamic_pointer_cast<MpvVideoPlayer>(player.value<std::shared_ptr<VideoPlayer>>());
    _playerValue = player;
    // The page's bindings hand the same player over again on any change of the page.
    if (next == _player.lock())
        return;
    _player = next;
    if (_frames)
        _frames->setPlayer(next);
    emit playerChanged();
    update();
}

void MpvVideoItem::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemSceneChange && value.window)
        polish();
    QQuickItem::itemChange(change, value);
}

void MpvVideoItem::updatePolish() {
    if (_surface || !window())
        return;
    _surface = std::make_unique<QOffscreenSurface>();
    _surface->setFormat(window()->format());
    _surface->create();
    update();
}

QSGNode* MpvVideoItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<FrameNode*>(old);
    if (!_frames && _surface) {
        // This thread's context is the scene graph's: the drawing thread's context shares it.
        QOpenGLContext* sceneGraph = QOpenGLContext::currentContext();
        auto context = std::make_unique<QOpenGLContext>();
        context->setFormat(sceneGraph->format());
        context->setShareContext(sceneGraph);
        if (context->create()) {
            _frames = std::make_unique<MpvFrameThread>(
                std::move(context), _surface.get(), [target = _updateTarget] {
                    std::lock_guard guard(target->lock);
                    if (target->item)
                        QMetaObject::invokeMethod(target->item, &QQuickItem::update, Qt::QueuedConnection);
                });
            // The thread object was created on the scene graph's thread; this gives it the item's
            // thread affinity.
            _frames->moveToThread(thread());
            _frames->start();
            _frames->setPlayer(_player.lock());
        }
    }
    const qreal ratio = window()->effectiveDevicePixelRatio();
    // Drawn in device pixels: a 640x360 item at ratio 1.5 asks for 960x540.
    if (_frames)
        _frames->setSize((size() * ratio).toSize());
    const MpvFrameThread::Frame frame = _frames ? _frames->takeFrame() : MpvFrameThread::Frame{};
    if (!frame.texture) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new FrameNode;
    // A fresh node has no texture, so it needs a wrapper even when the frame was already taken
    // earlier.
    if (frame.isNew || !node->texture())
        node->show(QNativeInterface::QSGOpenGLTexture::fromNative(frame.texture, window(), frame.size));
    node->setFiltering(QSGTexture::Linear);
    node->setRect(boundingRect());
    return node;
}
