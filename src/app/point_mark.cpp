// The cross of a picked sample.
#include "app/point_mark.h"

namespace korvelin {

// With X = 100 and PotY = 50 the first stroke covers pixels 90 to 109; pixel 110 is its end point
// and stays untouched.
void InvertPointMark(Canvas& canvas, const PointMark& mark) {
    const int x = mark.X;
    const int y = mark.PotY;
    const int c = mark.CondY;
    canvas.MoveTo(x - 10, y);
    canvas.LineTo(x + 10, y);
    canvas.MoveTo(x, y + 10);
    canvas.LineTo(x, y - 10);
    canvas.MoveTo(x - 6, c);
    canvas.LineTo(x + 6, c);
    canvas.MoveTo(x, c + 6);
    canvas.LineTo(x, c - 6);
}

} // namespace korvelin
