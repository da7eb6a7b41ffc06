// Zoom to a selection: the right-button drag on SelectionRect, the new range texts, and the
// restore of the texts from before the first zoom.
#pragma once

#include "document/document.h"

namespace korvelin {

// Right button down at (x, y): SelectionRect starts as the empty rectangle at that point,
// limited to PlotRect, and Selecting is set. The window inverts SelectionRect (nothing shows).
void RightButtonDown(Document& doc, int x, int y);

// The pointer moved to (x, y). While Selecting and with the right button held, the moving corner
// (Right, Bottom) follows the pointer, limited to PlotRect; `previous` receives the rectangle
// shown so far and the result is true: the window inverts `previous`, then SelectionRect.
// Left may exceed Right and Top exceed Bottom when the drag goes left or up.
bool MouseMove(Document& doc, int x, int y, bool rightButton, SelectionRectangle& previous);

// The right button came up; `shift` held at that moment zooms the potential axis instead of
// the conductance axis. An empty selection (no movement in one direction) ends without a
// zoom. Otherwise the texts of all three axes are saved by the first zoom, the time axis and
// the chosen vertical axis get new texts in the display unit in force before the zoom (the
// maximum text with " " and the unit), and all three axes are parsed again. An axis whose new
// texts do not parse (they came out equal) or do not fit 20 characters keeps its previous
// texts and range, so texts and ranges always agree. Returns true when the window must redraw.
bool RightButtonUp(Document& doc, bool shift);

// Puts back the texts saved by the first zoom and parses all three axes again; does nothing
// when no zoom happened. The caller redraws in either case. Returns true when it restored.
bool RestoreZoom(Document& doc);

} // namespace korvelin
