// The font chooser: Qt's font dialog with a colour list below it, and the conversions between
// a stored LogFont and a QFont that it needs.
#pragma once

#include <QFont>

#include "document/colour.h"
#include "document/graph_settings.h"

class QWidget;

namespace korvelin {

// The screen resolution at which a chosen font's height is stored: a 12-point choice is
// stored as -16, the negative character height in pixels.
inline constexpr int FontChoiceDpi = 96;

// The font a LogFont describes on the screen. A negative height is a character height in
// pixels, a positive one a cell height (character plus internal leading), 0 the default size.
QFont ScreenFontOf(const LogFont& font);
// Writes the face, size, weight, italic, underline and strike-out of `chosen` into `font`,
// leaving the fields a font chooser does not set as they were.
void StoreChosenFont(const QFont& chosen, LogFont& font);

// Runs the chooser modal to `owner`; on confirmation writes the choice and returns true.
bool RunFontDialog(QWidget* owner, LogFont& font, Colour& colour);

} // namespace korvelin
