#pragma once

#include <QSize>
#include <QThread>
#include <QtGui/qopengl.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class MpvVideoPlayer;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
struct mpv_handle;
struct mpv_render_context;

// Draws a player's frames through libmpv's render API on a thread of its own, into textures that
// the window's scene graph shares. mpv waits for every frame it hands over to be drawn before it
// goes on (the first picture of a new channel included); drawn here, that wait no longer depends
// on the window's UI thread and its render thread taking a frame.
//
// Three textures take turns: the one the scene graph shows, the newest finished one, and the one
// being drawn, so neither side waits for the other.
class MpvFrameThread : public QThread {
public:
    // `context` shares the scene graph's textures and is moved to this thread; `surface` was made
    // on the UI thread in the context's format. `frameReady` runs on this thread after each frame.
    MpvFrameThread(std::unique_ptr<QOpenGLContext> context, QOffscreenSurface* surface,
                   std::function<void()> frameReady);
    // Stops the thread; mpv's render context and the textures go with it, on it.
    ~MpvFrameThread() override;

    // Any thread. The player whose frames are drawn (none: stop drawing and let its engine go).
    void setPlayer(const std::shared_ptr<MpvVideoPlayer>& player);
    // Any thread. The size in pixels to draw at.
    void setSize(QSize pixels);

    struct Frame {
        GLuint texture = 0;
        QSize size;
        bool isNew = false;
    };
    // The scene graph's render thread, while it synchronises: the newest finished frame, which it
    // shows until its next call (0 before the first one).
    Frame takeFrame();

protected:
    void run() override;

private:
    void wake();
    void attach(std::shared_ptr<mpv_handle> handle, const std::weak_ptr<MpvVideoPlayer>& player);
    void detach();
    void draw();
    int freeBuffer() const;

    std::unique_ptr<QOpenGLContext> _context;
    QOffscreenSurface* _surface;
    std::function<void()> _frameReady;

    // Everything below is shared with the other threads under _lock.
    std::mutex _lock;
    std::condition_variable _wakeup;
    bool _woken = false;
    bool _stopping = false;
    bool _playerChanged = false;
    bool _redraw = false;
    std::weak_ptr<MpvVideoPlayer> _wantedPlayer;
    std::shared_ptr<mpv_handle> _wantedHandle;
    QSize _size;
    GLuint _textures[3] = {};
    QSize _textureSizes[3];
    int _shown = -1;
    int _newest = -1;

    // This thread's own.
    std::unique_ptr<QOpenGLFramebufferObject> _buffers[3];
    std::shared_ptr<mpv_handle> _handle;
    mpv_render_context* _render = nullptr;
};
