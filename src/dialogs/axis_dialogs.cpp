// The axis dialogs: their texts in, the OK check with the axis's own warning, the texts out.
#include "dialogs/axis_dialogs.h"

#include "document/dialog_rules.h"
#include "resources/dialog_templates.h"
#include "widgets/message_box.h"
#include "widgets/template_dialog.h"

namespace korvelin {

namespace {

bool RunAxisDialog(QWidget* owner, const DialogTemplate& dialogTemplate, AxisKind kind,
                   RangeTexts& texts, AxisRange& range) {
    // The exchange copies: OK overwrites them with texts that give a range, and they go back
    // to the caller once the dialog has closed. After Cancel they still hold what came in.
    RangeTexts exchangeTexts = texts;
    AxisRange exchangeRange = range;

    TemplateDialog dialog(dialogTemplate, owner);
    dialog.SetControlText(AxisMinEdit, texts.Min.View());
    dialog.SetControlText(AxisMaxEdit, texts.Max.View());
    dialog.OnCommand(TemplateDialog::OkId, [&] {
        if (AcceptAxisTexts(kind, dialog.ControlText(AxisMinEdit), dialog.ControlText(AxisMaxEdit),
                            exchangeTexts, exchangeRange)) {
            dialog.EndDialog(TemplateDialog::OkId);
            return;
        }
        const DialogWarning warning = AxisDialogWarning(kind);
        ShowMessageBox(&dialog, warning.Text, warning.Caption, MessageIcon::Exclamation);
    });
    const bool confirmed = dialog.RunModal() == TemplateDialog::OkId;

    texts = exchangeTexts;
    range = exchangeRange;
    return confirmed;
}

} // namespace

bool RunTimeAxisDialog(QWidget* owner, RangeTexts& texts, AxisRange& range) {
    return RunAxisDialog(owner, TimeAxisTemplate(), AxisKind::Time, texts, range);
}

bool RunPotentialAxisDialog(QWidget* owner, RangeTexts& texts, AxisRange& range) {
    return RunAxisDialog(owner, PotentialAxisTemplate(), AxisKind::Potential, texts, range);
}

bool RunConductanceAxisDialog(QWidget* owner, RangeTexts& texts, AxisRange& range) {
    return RunAxisDialog(owner, ConductanceAxisTemplate(), AxisKind::Conductance, texts, range);
}

} // namespace korvelin
