// The measuring current's dialog.
#include "dialogs/current_dialog.h"

#include "document/dialog_rules.h"
#include "resources/dialog_templates.h"
#include "widgets/template_dialog.h"

namespace korvelin {

// Shows the reason in control 100 and the current in edit 101, and writes `current` only after
// RunModal has returned OK, so another way of closing leaves the caller's text alone.
bool RunCurrentDialog(QWidget* owner, std::string_view reason, std::string& current) {
    TemplateDialog dialog(MeasuringCurrentTemplate(), owner);
    dialog.SetControlText(100, reason);
    dialog.SetMaxLength(101, static_cast<int>(DialogTextLength));
    dialog.SetControlText(101, current);
    if (dialog.RunModal() != TemplateDialog::OkId) {
        return false;
    }
    current = dialog.ControlText(101);
    return true;
}

} // namespace korvelin
