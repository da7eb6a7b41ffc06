// The cross that marks a picked sample, drawn in the inverting mode so that drawing it again
// restores the surface.
#pragma once

#include "document/document.h"
#include "graphics/canvas.h"

namespace korvelin {

// Four strokes around the mark, each leaving out its end point: 20 pixels across and down
// around (X, PotY), 12 pixels around (X, CondY). The pixel where two strokes of a cross meet
// is inverted twice, so the curve pixel under it stays visible.
void InvertPointMark(Canvas& canvas, const PointMark& mark);

} // namespace korvelin
