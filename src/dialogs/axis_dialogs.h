// The time, potential and conductance axis dialogs: the minimum and maximum text of one axis.
#pragma once

#include "units/units.h"

class QWidget;

namespace korvelin {

// Edits of the three axis dialogs.
inline constexpr int AxisMinEdit = 101;
inline constexpr int AxisMaxEdit = 102;

// Each runs its dialog modally over `owner` with the axis's texts. OK accepts only texts that
// give a range (otherwise the dialog warns and stays open); then `texts` and `range` take
// them and the result is true. Cancel changes nothing and gives false.
bool RunTimeAxisDialog(QWidget* owner, RangeTexts& texts, AxisRange& range);
bool RunPotentialAxisDialog(QWidget* owner, RangeTexts& texts, AxisRange& range);
bool RunConductanceAxisDialog(QWidget* owner, RangeTexts& texts, AxisRange& range);

} // namespace korvelin
