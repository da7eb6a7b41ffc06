// The Analysis and Parameters dialogs: several texts at once, checked after the dialog closes.
#pragma once

#include "document/dialog_rules.h"

class QWidget;

namespace korvelin {

// Each puts the record's texts into its edits (101, 102, ... in the record's order; at most
// 20 characters can be typed into each) and runs the dialog modally over `owner`. OK reads
// the edits back into the record and gives true; Cancel leaves the record as it was and gives
// false. Checking and applying the texts is ApplyAnalysis / ApplyParameters.
bool RunAnalysisDialog(QWidget* owner, AnalysisTexts& record);
bool RunParametersDialog(QWidget* owner, ParametersTexts& record);

} // namespace korvelin
