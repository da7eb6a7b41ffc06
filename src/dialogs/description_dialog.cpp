// The description dialog.
#include "dialogs/description_dialog.h"

#include "document/dialog_rules.h"
#include "resources/dialog_templates.h"
#include "widgets/template_dialog.h"

namespace korvelin {

// Edits a copy of the description: the OK handler reads the edit into the copy before it ends the
// dialog, and the caller's text is replaced only after RunModal has returned OK.
bool RunDescriptionDialog(QWidget* owner, FixedText<1001>& description) {
    FixedText<1001> copy = description;
    TemplateDialog dialog(DescriptionTemplate(), owner);
    dialog.SetControlText(DescriptionEdit, copy.View());
    dialog.OnCommand(TemplateDialog::OkId, [&] {
        StoreDescription(dialog.ControlText(DescriptionEdit), copy);
        dialog.EndDialog(TemplateDialog::OkId);
    });
    if (dialog.RunModal() != TemplateDialog::OkId) {
        return false;
    }
    description = copy;
    return true;
}

} // namespace korvelin
