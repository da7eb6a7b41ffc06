// Surface: the main window's client area as a raster image that keeps what was drawn on it.
#include "graphics/surface.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/canvas_text.h"
#include "graphics/colours.h"

namespace korvelin {
namespace {

// A press this soon after the window became active is the click that activated it.
constexpr qint64 ClickActivationMs = 250;

// True while a handler pumps events; the surfaces then keep their paints and resizes.
bool eventsPumped = false;

std::vector<Surface*>& Surfaces() {
    static std::vector<Surface*> surfaces;
    return surfaces;
}

QColor WindowBackground() {
    return ToQColor(SystemColourValue(SystemColour::Window));
}

QPoint PixelOf(const QMouseEvent* event) {
    const QPointF p = event->position();
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

Surface::Surface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    ResizeImage(size());
    Surfaces().push_back(this);
    if (qApp != nullptr) {
        qApp->installEventFilter(this);
    }
}

Surface::~Surface() {
    auto& all = Surfaces();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

RasterCanvas Surface::Context() {
    return RasterCanvas(image_, logicalDpiY());
}

void Surface::ShowNow() {
    blitting_ = true;
    repaint();
    blitting_ = false;
    if (paintPending_) {
        update(); // the repaint above took the system's request; keep it for the program
    }
}

void Surface::Invalidate() {
    paintPending_ = true;
    update();
}

void Surface::BeginEventPump() {
    eventsPumped = true;
    for (Surface* surface : Surfaces()) {
        surface->ShowNow();
    }
}

void Surface::EndEventPump() {
    eventsPumped = false;
    for (Surface* surface : Surfaces()) {
        if (surface->paintPending_ || surface->resizePending_) {
            QTimer::singleShot(0, surface, [surface] { surface->ApplyDeferredWork(); });
        }
    }
}

// Runs the resize and repaint that waited while a busy handler pumped events, once the
// handler is over; a later pump of the same handler leaves them waiting again.
void Surface::ApplyDeferredWork() {
    if (eventsPumped) {
        return;
    }
    if (resizePending_) {
        resizePending_ = false;
        if (OnResize) {
            OnResize(width(), height());
        }
        paintPending_ = true;
    }
    if (paintPending_) {
        update();
    }
}

// The old picture is carried over only until the program paints for the new size, so that
// what a busy handler draws meanwhile stays visible.
void Surface::ResizeImage(QSize size) {
    QImage resized = DeviceImage(size.expandedTo(QSize(1, 1)));
    resized.fill(WindowBackground());
    if (!image_.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, image_);
    }
    image_ = resized;
}

// The image is kept at the screen's resolution, so that text drawn on it is sharp; the program
// draws on it in the widget's logical pixels.
QImage Surface::DeviceImage(QSize logical) const {
    const qreal ratio = devicePixelRatioF();
    QImage image(static_cast<int>(std::ceil(logical.width() * ratio)),
                 static_cast<int>(std::ceil(logical.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

// The program's paint does not cover the whole client area, so after a size change the old
// labels and lines would stay beside the new frame: every size change erases all first.
void Surface::RunProgramPaint() {
    paintPending_ = false;
    if (erasePending_) {
        erasePending_ = false;
        image_.fill(WindowBackground());
    }
    if (OnPaint) {
        RasterCanvas canvas = Context();
        OnPaint(canvas);
    }
}

// Other paint events (under a child control that changed, a grab) show the image as it is:
// only a request for a new picture runs the program's paint, so its marks stay otherwise.
void Surface::paintEvent(QPaintEvent* event) {
    if (image_.devicePixelRatio() != devicePixelRatioF()) {
        // On a screen of another resolution the picture is drawn anew at that resolution.
        ResizeImage(size());
        paintPending_ = true;
    }
    if (paintPending_ && !blitting_ && !eventsPumped) {
        RunProgramPaint();
    }
    const QRect shown = event->rect();
    const qreal ratio = image_.devicePixelRatio();
    QPainter painter(this);
    painter.drawImage(QRectF(shown), image_,
                      QRectF(shown.x() * ratio, shown.y() * ratio, shown.width() * ratio,
                             shown.height() * ratio));
}

void Surface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizeImage(size());
    paintPending_ = true;
    erasePending_ = true;
    if (eventsPumped) {
        resizePending_ = true;
        return;
    }
    resizePending_ = false;
    if (OnResize) {
        OnResize(width(), height());
    }
}

void Surface::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    paintPending_ = true;
}

void Surface::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        activatedAtMs_ = NowMs();
    }
}

// Watches the presses that reach this window from the window system, before any widget in it
// has them (and before Qt hands a press on to parent widgets, which would repeat it).
bool Surface::eventFilter(QObject* watched, QEvent* event) {
    const QWidget* top = window();
    if ((event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick) &&
        top->windowHandle() != nullptr && watched == static_cast<QObject*>(top->windowHandle())) {
        NoteClickActivation();
    }
    return QWidget::eventFilter(watched, event);
}

// A press in this window while it is not active, or just after it became active, is the click
// that activates it; the program hears of it before the press itself.
void Surface::NoteClickActivation() {
    if (!OnClickActivate) {
        return;
    }
    const bool inactive = !window()->isActiveWindow();
    const bool justActivated = activatedAtMs_ >= 0 && NowMs() - activatedAtMs_ < ClickActivationMs;
    if (inactive || justActivated) {
        activatedAtMs_ = -1;
        OnClickActivate();
    }
}

void Surface::mousePressEvent(QMouseEvent* event) {
    const QPoint p = PixelOf(event);
    if (event->button() == Qt::LeftButton && OnLeftButtonDown) {
        OnLeftButtonDown(p.x(), p.y());
    } else if (event->button() == Qt::RightButton && OnRightButtonDown) {
        OnRightButtonDown(p.x(), p.y());
    }
}

// A second quick left press is a double click; a second quick right press starts a new drag.
void Surface::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = PixelOf(event);
    if (event->button() == Qt::LeftButton && OnLeftDoubleClick) {
        OnLeftDoubleClick(p.x(), p.y());
    } else if (event->button() == Qt::RightButton && OnRightButtonDown) {
        OnRightButtonDown(p.x(), p.y());
    }
}

// The mouse is not captured for the program: moves and releases outside the surface are not
// reported, as the program's mouse handling expects.
void Surface::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = PixelOf(event);
    if (event->button() == Qt::RightButton && OnRightButtonUp && rect().contains(p)) {
        OnRightButtonUp(p.x(), p.y());
    }
}

void Surface::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = PixelOf(event);
    if (OnMouseMove && rect().contains(p)) {
        OnMouseMove(p.x(), p.y(), event->buttons().testFlag(Qt::RightButton));
    }
}

} // namespace korvelin
