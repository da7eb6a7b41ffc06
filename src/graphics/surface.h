// Surface: the main window's client area as a raster image that keeps what was drawn on it.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "graphics/raster_canvas.h"

namespace korvelin {

// The program draws on the image through Context() at any time; the image reaches the screen
// on a repaint or at once with ShowNow(). When the window needs a new picture (first show, a
// resize, Invalidate()), the program's OnPaint runs on the image first; uncovering the window
// shows the kept image. On a screen with a device pixel ratio above 1 the image has the
// screen's resolution and the program draws on it in logical pixels. Child controls are
// ordinary widgets placed on the surface. While a busy handler lets events through
// (KeepWindowDrawn), resizes and the program's paints wait until the handler has returned.
class Surface : public QWidget {
    Q_OBJECT
public:
    explicit Surface(QWidget* parent = nullptr);
    ~Surface() override;

    // A fresh drawing context on the whole image: default pen, brush, clip and mode.
    RasterCanvas Context();
    // Shows what was drawn on the image now, without waiting for the event loop.
    void ShowNow();
    // Asks for a repaint by the program, as the window system would.
    void Invalidate();
    QImage& Image() { return image_; }

    std::function<void(int width, int height)> OnResize;
    std::function<void(Canvas&)> OnPaint;
    std::function<void(int x, int y)> OnLeftButtonDown;
    std::function<void(int x, int y)> OnLeftDoubleClick;
    std::function<void(int x, int y)> OnRightButtonDown;
    std::function<void(int x, int y)> OnRightButtonUp;
    std::function<void(int x, int y, bool rightButtonHeld)> OnMouseMove;
    std::function<void()> OnClickActivate;

    // For a handler that pumps events during long work: at the start every surface is shown
    // as it is; until the end, resizes and repaints wait; at the end, what waited is done.
    static void BeginEventPump();
    static void EndEventPump();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ResizeImage(QSize size);
    QImage DeviceImage(QSize logical) const; // uninitialised, at the screen's resolution
    void ApplyDeferredWork();
    void RunProgramPaint();
    void NoteClickActivation();

    QImage image_;
    bool paintPending_ = true;
    bool erasePending_ = false; // a size change: the next program paint starts from blank
    bool resizePending_ = false;
    bool blitting_ = false;
    qint64 activatedAtMs_ = -1;
};

} // namespace korvelin
