// RecordingCanvas: a Canvas that keeps every drawing call as a command, so that a page drawn
// once can be replayed onto another canvas later, all at once or a few commands at a time.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "graphics/canvas.h"

namespace korvelin {

namespace recorded {
struct SetPen {
    Pen Value;
};
struct SetBrush {
    Colour Value;
};
struct SetHollowBrush {};
struct SetBackgroundColour {
    Colour Value;
};
struct SetDrawMode {
    DrawMode Value;
};
struct MoveTo {
    int X, Y;
};
struct LineTo {
    int X, Y;
};
struct Rectangle {
    Rect Value;
};
struct FillRect {
    Rect Value;
    Colour Color;
};
struct InvertRect {
    Rect Value;
};
struct IntersectClip {
    Rect Value;
};
struct ResetClip {};
struct SetFont {
    LogFont Font;
    int HeightPixels;
};
struct SetDefaultFont {};
struct SetTextColour {
    Colour Value;
};
struct DrawText {
    Rect Value;
    std::string Text; // Windows ANSI
    TextFormat Format;
};
} // namespace recorded

using DrawCommand =
    std::variant<recorded::SetPen, recorded::SetBrush, recorded::SetHollowBrush,
                 recorded::SetBackgroundColour, recorded::SetDrawMode, recorded::MoveTo,
                 recorded::LineTo, recorded::Rectangle, recorded::FillRect, recorded::InvertRect,
                 recorded::IntersectClip, recorded::ResetClip, recorded::SetFont,
                 recorded::SetDefaultFont, recorded::SetTextColour, recorded::DrawText>;

// The size and resolution of the page being recorded.
struct PageMetrics {
    int Width = 0;
    int Height = 0;
    int DpiX = 0;
    int DpiY = 0;
};

class RecordingCanvas final : public Canvas {
public:
    // `measure`, when given, answers AverageCharWidth: font changes are passed on to it so
    // that it measures with the font in use. It must outlive the recording canvas.
    explicit RecordingCanvas(const PageMetrics& page, Canvas* measure = nullptr);

    const std::vector<DrawCommand>& Commands() const { return commands_; }

    // Replays `count` commands from `first` onto `target` (fewer at the end of the recording)
    // and returns the index of the first command not yet replayed.
    std::size_t Replay(Canvas& target, std::size_t first, std::size_t count) const;
    void ReplayAll(Canvas& target) const { Replay(target, 0, commands_.size()); }

    int Width() const override { return page_.Width; }
    int Height() const override { return page_.Height; }
    int DpiX() const override { return page_.DpiX; }
    int DpiY() const override { return page_.DpiY; }

    void SetPen(const Pen& pen) override;
    void SetBrush(Colour colour) override;
    void SetHollowBrush() override;
    void SetBackgroundColour(Colour colour) override;
    void SetDrawMode(DrawMode mode) override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(const Rect& rect) override;
    void FillRect(const Rect& rect, Colour colour) override;
    void InvertRect(const Rect& rect) override;

    void IntersectClip(const Rect& rect) override;
    void ResetClip() override;

    void SetFont(const LogFont& font, int heightPixels) override;
    void SetDefaultFont() override;
    void SetTextColour(Colour colour) override;
    void DrawText(const Rect& rect, std::string_view ansiText, const TextFormat& format) override;
    // From the measuring canvas; without one, half the height of the font in use, at least 1.
    int AverageCharWidth() const override;

    // A printer's page has no system colours of its own: the usual light defaults.
    Colour System(SystemColour which) const override;

private:
    PageMetrics page_;
    Canvas* measure_;
    int fontHeight_ = 0;
    std::vector<DrawCommand> commands_;
};

} // namespace korvelin
