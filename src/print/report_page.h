// The report page: frame, title band, text block, zero lines, tick marks and both curves,
// drawn in the device units of the canvas it is given (a printer page or a recording of one).
#pragma once

#include "document/document.h"
#include "graphics/canvas.h"

namespace korvelin {

// Draws the whole page from the Document, which it does not change.
void DrawReportPage(Canvas& page, const Document& document);

} // namespace korvelin
