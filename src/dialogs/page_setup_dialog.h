// The page setup dialog: size and margins of the printed frame, the print font and the
// colour of the potential curve on paper.
#pragma once

#include "document/graph_settings.h"

class QWidget;

namespace korvelin {

inline constexpr int FrameWidthEdit = 101;
inline constexpr int FrameHeightEdit = 102;
inline constexpr int MarginLeftEdit = 103;
inline constexpr int MarginTopEdit = 104;
inline constexpr int SelectFontButton = 105;
inline constexpr int LineColourButton = 106;

// Edits the seven page settings of `settings` on a working copy, modally over `owner`; OK
// stores the copy, Cancel keeps everything. The window is not redrawn: its plot does not use
// these settings.
void RunPageSetupDialog(QWidget* owner, GraphSettings& settings);

} // namespace korvelin
