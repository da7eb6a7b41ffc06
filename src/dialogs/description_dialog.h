// The description dialog: the measurement description in a multi-line edit.
#pragma once

#include "numeric/fixed_text.h"

class QWidget;

namespace korvelin {

inline constexpr int DescriptionEdit = 101;

// Shows `description` (Windows ANSI, lines ending in CR LF) in the dialog, modally over
// `owner`. OK stores the first 1000 characters of the edited text and gives true; Cancel keeps
// the description and gives false.
bool RunDescriptionDialog(QWidget* owner, FixedText<1001>& description);

} // namespace korvelin
