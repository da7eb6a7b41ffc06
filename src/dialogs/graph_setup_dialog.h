// The graph setup dialog: mark type, axis partition and the four plot colours.
#pragma once

#include "document/graph_settings.h"

class QWidget;

namespace korvelin {

inline constexpr int AxisPartsEdit = 101;
inline constexpr int ResultLineButton = 107;
inline constexpr int StartingLineButton = 108;
inline constexpr int MarkLineButton = 109;
inline constexpr int BackgroundButton = 110;

// Runs the dialog modally over `owner` on a copy of the mark style, the partition, the four
// colours and the custom colours of `settings`. OK accepts a partition from 2 to 255 only
// (otherwise the dialog warns and stays open) and then stores the copy and gives true; Cancel
// leaves `settings` alone and gives false. The caller rebuilds its pens and redraws in both
// cases.
bool RunGraphSetupDialog(QWidget* owner, GraphSettings& settings);

} // namespace korvelin
