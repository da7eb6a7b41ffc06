// The recording canvas: each call appends one command; a replay sends them on in order.
#include "print/recording_canvas.h"

#include <algorithm>
#include <cstdlib>

namespace korvelin {

namespace {

// Sends one recorded command to the canvas it is replayed on.
struct Player {
    // One overload stands here for each alternative of DrawCommand, because std::visit does not
    // compile when one is missing. The operators are const, yet can call drawing methods that
    // change the canvas, since a const Player still holds a plain reference.
    Canvas& Target;
    void operator()(const recorded::SetPen& c) const { Target.SetPen(c.Value); }
    void operator()(const recorded::SetBrush& c) const { Target.SetBrush(c.Value); }
    void operator()(const recorded::SetHollowBrush&) const { Target.SetHollowBrush(); }
    void operator()(const recorded::SetBackgroundColour& c) const {
        Target.SetBackgroundColour(c.Value);
    }
    void operator()(const recorded::SetDrawMode& c) const { Target.SetDrawMode(c.Value); }
    void operator()(const recorded::MoveTo& c) const { Target.MoveTo(c.X, c.Y); }
    void operator()(const recorded::LineTo& c) const { Target.LineTo(c.X, c.Y); }
    void operator()(const recorded::Rectangle& c) const { Target.Rectangle(c.Value); }
    void operator()(const recorded::FillRect& c) const { Target.FillRect(c.Value, c.Color); }
    void operator()(const recorded::InvertRect& c) const { Target.InvertRect(c.Value); }
    void operator()(const recorded::IntersectClip& c) const { Target.IntersectClip(c.Value); }
    void operator()(const recorded::ResetClip&) const { Target.ResetClip(); }
    void operator()(const recorded::SetFont& c) const { Target.SetFont(c.Font, c.HeightPixels); }
    void operator()(const recorded::SetDefaultFont&) const { Target.SetDefaultFont(); }
    void operator()(const recorded::SetTextColour& c) const { Target.SetTextColour(c.Value); }
    void operator()(const recorded::DrawText& c) const {
        Target.DrawText(c.Value, c.Text, c.Format);
    }
};

} // namespace

// The page metrics are copied, while the measuring canvas is kept as a bare pointer and is not
// owned.
RecordingCanvas::RecordingCanvas(const PageMetrics& page, Canvas* measure)
    : page_(page), measure_(measure) {}

// To replay in pieces, pass the returned index as the next `first` until it equals
// Commands().size(). Pen, font, clip and current position are commands too and are not sent again
// for a later piece, so the target must keep its state between calls.
std::size_t RecordingCanvas::Replay(Canvas& target, std::size_t first, std::size_t count) const {
    const std::size_t size = commands_.size();
    // This covers an empty recording and also keeps size - first below from wrapping round, as
    // both are unsigned.
    if (first >= size) {
        return size;
    }
    // Comparing with what is left avoids the sum first + count, which could overflow for a huge
    // count. With 10 commands, first 8 and count 5, 5 < 2 is false and the end is 10; with count 1
    // it is 9.
    const std::size_t end = count < size - first ? first + count : size;
    const Player player{target};
    for (std::size_t i = first; i < end; ++i) {
        std::visit(player, commands_[i]);
    }
    return end;
}

void RecordingCanvas::SetPen(const Pen& pen) {
    commands_.emplace_back(recorded::SetPen{pen});
}
void RecordingCanvas::SetBrush(Colour colour) {
    commands_.emplace_back(recorded::SetBrush{colour});
}
void RecordingCanvas::SetHollowBrush() {
    commands_.emplace_back(recorded::SetHollowBrush{});
}
void RecordingCanvas::SetBackgroundColour(Colour colour) {
    commands_.emplace_back(recorded::SetBackgroundColour{colour});
}
void RecordingCanvas::SetDrawMode(DrawMode mode) {
    commands_.emplace_back(recorded::SetDrawMode{mode});
}

// The position is not tracked here: a LineTo starts wherever the replayed commands before it left
// the target, so the recorded order must be kept.
void RecordingCanvas::MoveTo(int x, int y) {
    commands_.emplace_back(recorded::MoveTo{x, y});
}
void RecordingCanvas::LineTo(int x, int y) {
    commands_.emplace_back(recorded::LineTo{x, y});
}
void RecordingCanvas::Rectangle(const Rect& rect) {
    commands_.emplace_back(recorded::Rectangle{rect});
}
void RecordingCanvas::FillRect(const Rect& rect, Colour colour) {
    commands_.emplace_back(recorded::FillRect{rect, colour});
}
void RecordingCanvas::InvertRect(const Rect& rect) {
    commands_.emplace_back(recorded::InvertRect{rect});
}

// Clipping takes effect only on the target. Calls that fall wholly outside the clip are recorded
// all the same.
void RecordingCanvas::IntersectClip(const Rect& rect) {
    commands_.emplace_back(recorded::IntersectClip{rect});
}
void RecordingCanvas::ResetClip() {
    commands_.emplace_back(recorded::ResetClip{});
}

// The font goes two ways: into the recording for the replay, and at once to the measuring canvas,
// because AverageCharWidth may be asked while the page is still being drawn.
void RecordingCanvas::SetFont(const LogFont& font, int heightPixels) {
    commands_.emplace_back(recorded::SetFont{font, heightPixels});
    fontHeight_ = heightPixels;
    if (measure_ != nullptr) {
        measure_->SetFont(font, heightPixels);
    }
}

void RecordingCanvas::SetDefaultFont() {
    commands_.emplace_back(recorded::SetDefaultFont{});
    // With no measuring canvas, a height of 0 makes AverageCharWidth return its minimum of 1 until
    // the next SetFont.
    fontHeight_ = 0;
    if (measure_ != nullptr) {
        measure_->SetDefaultFont();
    }
}

void RecordingCanvas::SetTextColour(Colour colour) {
    commands_.emplace_back(recorded::SetTextColour{colour});
}

void RecordingCanvas::DrawText(const Rect& rect, std::string_view ansiText,
                               const TextFormat& format) {
    // The text is copied because the view may point at a temporary string that is gone by the time
    // of the replay.
    commands_.emplace_back(recorded::DrawText{rect, std::string(ansiText), format});
}

int RecordingCanvas::AverageCharWidth() const {
    if (measure_ != nullptr) {
        return measure_->AverageCharWidth();
    }
    // The height may be negative, so its absolute value is halved: -25 gives 12. A height of 1
    // halves to 0 and is raised to 1, so callers never get a zero width.
    return std::max(1, std::abs(fontHeight_) / 2);
}

// The colours are fixed, so a recording does not depend on the desktop's theme. WindowText leaves
// the switch and takes the black returned at the end, as would a value not listed.
Colour RecordingCanvas::System(SystemColour which) const {
    switch (which) {
    case SystemColour::ButtonFace:
        return Rgb(192, 192, 192);
    case SystemColour::Window:
        return Rgb(255, 255, 255);
    case SystemColour::WindowText:
        break;
    }
    return Rgb(0, 0, 0);
}

} // namespace korvelin
