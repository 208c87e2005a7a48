/*
 * Draws mpv's video into framebuffers on a separate thread with its own OpenGL context and hands
 * finished textures out through takeFrame(). Other threads store a request under _lock, set _woken
 * and signal _wakeup; run() collects the request under the lock and does the work with it
 * released. _shown and _newest are buffer indexes, negative for none, and drawing avoids both. The
 * render context and the framebuffers are used only on the drawing thread.
 */
#include "mpv_frame_thread.h"

#include "core/logging.h"
#include "player/mpv_video_player.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace {

// mpv looks up OpenGL functions while its render context is being made, which run() does with this
// thread's context current.
void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

MpvFrameThread::MpvFrameThread(std::unique_ptr<QOpenGLContext> context, QOffscreenSurface* surface,
                               std::function<void()> frameReady)
    : _context(std::move(context)), _surface(surface), _frameReady(std::move(frameReady)) {
    setObjectName(QStringLiteral("orv-video"));
    // A QObject can only be pushed away from the thread it lives in, so this happens here and not
    // in run().
    _context->moveToThread(this);
}

MpvFrameThread::~MpvFrameThread() {
    {
        // Set under the lock, so run() cannot miss it between testing its condition and going to
        // sleep. wait() then keeps the members alive until run() has cleaned up.
        std::lock_guard guard(_lock);
        _stopping = true;
    }
    _wakeup.notify_one();
    wait();
}

// Only records the wish; run() makes the switch. Of two calls before it wakes, the last one
// counts, and a null player leads to a detach.
void MpvFrameThread::setPlayer(const std::shared_ptr<MpvVideoPlayer>& player) {
    {
        std::lock_guard guard(_lock);
        _wantedPlayer = player;
        _wantedHandle = player ? player->handle() : nullptr;
        _playerChanged = true;
        _woken = true;
    }
    _wakeup.notify_one();
}

void MpvFrameThread::setSize(QSize pixels) {
    {
        std::lock_guard guard(_lock);
        if (pixels == _size)
            return;
        _size = pixels;
        // A paused picture is drawn again at the new size instead of being stretched.
        _redraw = true;
        _woken = true;
    }
    _wakeup.notify_one();
}

// Makes the newest frame the shown one and so frees the previously shown buffer: with _shown 0 and
// _newest 2 it returns texture 2, and buffer 0 may be drawn over. The caller must therefore stop
// using the earlier texture. With nothing newer, the shown texture is returned again without
// setting isNew.
MpvFrameThread::Frame MpvFrameThread::takeFrame() {
    std::lock_guard guard(_lock);
    Frame frame;
    if (_newest >= 0) {
        _shown = std::exchange(_newest, -1);
        frame.isNew = true;
    }
    if (_shown >= 0) {
        frame.texture = _textures[_shown];
        frame.size = _textureSizes[_shown];
    }
    return frame;
}

void MpvFrameThread::wake() {
    {
        std::lock_guard guard(_lock);
        _woken = true;
    }
    _wakeup.notify_one();
}

void MpvFrameThread::run() {
    if (!_context->makeCurrent(_surface)) {
        qCWarning(lcPlayer) << "The video's drawing context could not be made current";
        return;
    }
    std::unique_lock guard(_lock);
    for (;;) {
        // The condition also catches a wake that came before the wait began.
        _wakeup.wait(guard, [this] { return _woken || _stopping; });
        if (_stopping)
            break;
        // Cleared before the work starts, so a wake during drawing brings another round.
        _woken = false;
        std::shared_ptr<mpv_handle> handle;
        std::weak_ptr<MpvVideoPlayer> player;
        const bool changed = std::exchange(_playerChanged, false);
        if (changed) {
            // Moved out, so the request slot does not keep the mpv handle alive after a later
            // detach.
            handle = std::exchange(_wantedHandle, nullptr);
            player = _wantedPlayer;
        }
        // draw() takes the same lock itself, and so do mpv's callback and the callers, who should
        // not have to wait for a drawing.
        guard.unlock();
        if (changed && handle != _handle) {
            detach();
            if (handle)
                attach(std::move(handle), player);
        }
        if (_render)
            draw();
        guard.lock();
    }
    guard.unlock();
    // The render context and framebuffers must be freed while the OpenGL context is still current,
    // so doneCurrent() comes after them.
    detach();
    for (auto& buffer : _buffers)
        buffer.reset();
    _context->doneCurrent();
    _context.reset();
}

void MpvFrameThread::attach(std::shared_ptr<mpv_handle> handle, const std::weak_ptr<MpvVideoPlayer>& player) {
    mpv_opengl_init_params gl{procAddress, nullptr};
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    // After a failure _handle stays empty, so setting the same player again makes another attempt.
    if (const int rc = mpv_render_context_create(&_render, handle.get(), params); rc < 0) {
        qCWarning(lcPlayer) << "The video's render context could not be made:" << mpv_error_string(rc);
        _render = nullptr;
        return;
    }
    _handle = std::move(handle);
    // mpv's threads: only wake this one.
    mpv_render_context_set_update_callback(
        _render, [](void* self) { static_cast<MpvFrameThread*>(self)->wake(); }, this);
    // The player may now open its file: frames have somewhere to go.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [player] {
            // The call runs later on the application's thread, when the player may already be
            // gone.
            if (auto alive = player.lock())
                alive->rendererReady();
        },
        Qt::QueuedConnection);
}

void MpvFrameThread::detach() {
    if (_render) {
        mpv_render_context_free(_render); // before the handle it renders for
        _render = nullptr;
    }
    _handle.reset();
}

// Call with the lock held. Two indexes at most are taken, so the result is 0, 1 or 2: with _shown
// 0 and _newest 1 it is 2.
int MpvFrameThread::freeBuffer() const {
    for (int i = 0;; ++i)
        if (i != _shown && i != _newest)
            return i;
}

void MpvFrameThread::draw() {
    // Asked on each pass, before any early return, because mpv expects this call after its update
    // callback.
    const bool frame = mpv_render_context_update(_render) & MPV_RENDER_UPDATE_FRAME;
    QSize size;
    int target = 0;
    {
        std::lock_guard guard(_lock);
        // The exchange stands first, so a resize request is used up even when a new frame has
        // arrived too; otherwise the same picture could be drawn twice.
        if (!std::exchange(_redraw, false) && !frame)
            return;
        // An empty size becomes 1 by 1, as a framebuffer needs at least one pixel.
        size = _size.expandedTo(QSize(1, 1));
        target = freeBuffer();
    }
    // Neither shown nor waiting to be: this thread alone uses it until it is handed over.
    auto& buffer = _buffers[target];
    if (!buffer || buffer->size() != size)
        buffer = std::make_unique<QOpenGLFramebufferObject>(size);
    mpv_opengl_fbo fbo{int(buffer->handle()), size.width(), size.height(), 0};
    int flipY = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(_render, params);
    // The scene graph's context samples it next: the drawing must be complete, not only queued.
    _context->functions()->glFinish();
    {
        std::lock_guard guard(_lock);
        // Published only now that drawing is complete. A frame still waiting in _newest is
        // replaced, and its buffer becomes free again.
        _textures[target] = buffer->texture();
        _textureSizes[target] = size;
        _newest = target;
    }
    // Called with the lock released, so the callback can use this object's locking methods without
    // a deadlock.
    _frameReady();
}
