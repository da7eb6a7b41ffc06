// The Analysis and Parameters dialogs: their records of 21-byte texts go into the edits and
// come back from them on OK.
#include "dialogs/analysis_dialogs.h"

#include <array>
#include <functional>

#include "resources/dialog_templates.h"
#include "widgets/template_dialog.h"

namespace korvelin {

namespace {

// Runs a modal dialog whose edits match a list of text fields by position: entry i belongs to edit
// 101 + i, both on the way in and on the way out. The two entry points supply the template and the
// pointers to the caller's fields, so the order of each list must follow the edit ids.
constexpr int FirstEdit = 101;

template <std::size_t N>
bool RunTransferDialog(QWidget* owner, const DialogTemplate& dialogTemplate,
                       const std::array<FixedText<21>*, N>& record) {
    TemplateDialog dialog(dialogTemplate, owner);
    for (std::size_t i = 0; i < N; ++i) {
        const int id = FirstEdit + static_cast<int>(i);
        dialog.SetMaxLength(id, static_cast<int>(DialogTextLength));
        dialog.SetControlText(id, record[i]->View());
    }
    // Returning before the first Set keeps the whole record as it was.
    if (dialog.RunModal() != TemplateDialog::OkId) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        record[i]->Set(dialog.ControlText(FirstEdit + static_cast<int>(i)));
    }
    return true;
}

} // namespace

bool RunAnalysisDialog(QWidget* owner, AnalysisTexts& record) {
    return RunTransferDialog<3>(
        owner, AnalysisTemplate(),
        {&record.Resistance, &record.ReferencePoints, &record.AnalyticalPoints});
}

bool RunParametersDialog(QWidget* owner, ParametersTexts& record) {
    // Six entries take edits 101 to 106; Conductance.Max, at index 5, is edit 106.
    return RunTransferDialog<6>(owner, ParametersTemplate(),
                                {&record.Time.Min, &record.Time.Max, &record.Potential.Min,
                                 &record.Potential.Max, &record.Conductance.Min,
                                 &record.Conductance.Max});
}

} // namespace korvelin
