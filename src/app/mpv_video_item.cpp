#include "mpv_video_item.h"

#include "player/mpv_video_player.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// Runs on the scene-graph thread and calls only mpv's render API.
class MpvRenderer : public QQuickFramebufferObject::Renderer {
public:
    explicit MpvRenderer(std::shared_ptr<MpvVideoItem::UpdateTarget> target) : _target(std::move(target)) {}

    ~MpvRenderer() override { freeContext(); }

    void synchronize(QQuickFramebufferObject* item) override {
        auto player = static_cast<MpvVideoItem*>(item)->mpvPlayer();
        auto handle = player ? player->handle() : nullptr;
        if (handle != _handle) {
            freeContext();
            _handle = std::move(handle);
            _player = player;
        }
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        ensureContext();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        return new QOpenGLFramebufferObject(size, format);
    }

    void render() override {
        ensureContext();
        if (!_context)
            return;
        QOpenGLFramebufferObject* fbo = framebufferObject();
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(_context, params);
    }

private:
    void ensureContext() {
        if (_context || !_handle)
            return;
        mpv_opengl_init_params gl{procAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&_context, _handle.get(), params) < 0) {
            _context = nullptr;
            return;
        }
        // mpv's thread: only ask the UI thread for a new frame.
        mpv_render_context_set_update_callback(
            _context,
            [](void* data) {
                auto* target = static_cast<MpvVideoItem::UpdateTarget*>(data);
                std::lock_guard guard(target->lock);
                if (target->item)
                    QMetaObject::invokeMethod(target->item, &QQuickItem::update, Qt::QueuedConnection);
            },
            _target.get());
        // The player may now open its file: frames have somewhere to go.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = _player] {
                if (auto player = weak.lock())
                    player->rendererReady();
            },
            Qt::QueuedConnection);
    }

    void freeContext() {
        if (_context) {
            mpv_render_context_free(_context); // before the handle it renders for
            _context = nullptr;
        }
        _handle.reset();
    }

    std::shared_ptr<MpvVideoItem::UpdateTarget> _target;
    std::shared_ptr<mpv_handle> _handle;
    std::weak_ptr<MpvVideoPlayer> _player;
    mpv_render_context* _context = nullptr;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent) : QQuickFramebufferObject(parent) {
    _updateTarget->item = this;
}

MpvVideoItem::~MpvVideoItem() {
    std::lock_guard guard(_updateTarget->lock);
    _updateTarget->item = nullptr;
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const {
    return new MpvRenderer(_updateTarget);
}

void MpvVideoItem::setPlayer(const QVariant& player) {
    _playerValue = player;
    _player = std::dynamic_pointer_cast<MpvVideoPlayer>(player.value<std::shared_ptr<VideoPlayer>>());
    emit playerChanged();
    update();
}
