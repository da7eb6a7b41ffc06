// The sweep and channel dialog.
#include "dialogs/sweep_channel_dialog.h"

#include "document/dialog_rules.h"
#include "resources/dialog_templates.h"
#include "widgets/template_dialog.h"

namespace korvelin {

// Fills the dialog's controls from the caller's values, runs it modally and copies the results
// back only after OK. The sweep travels both ways as text and is not turned into a number here.
bool RunSweepChannelDialog(QWidget* owner, std::size_t sweepCount,
                           const std::vector<std::string>& channels, std::string& sweep,
                           std::size_t& channel) {
    TemplateDialog dialog(SweepChannelTemplate(), owner);
    dialog.SetMaxLength(101, static_cast<int>(DialogTextLength));
    dialog.SetControlText(101, sweep);
    dialog.SetControlText(103, "of " + std::to_string(sweepCount));
    dialog.SetListItems(102, channels, channel);
    if (dialog.RunModal() != TemplateDialog::OkId) {
        return false;
    }
    sweep = dialog.ControlText(101);
    // With no choice in the list, the channel passed in stays.
    channel = dialog.ListChoice(102).value_or(channel);
    return true;
}

} // namespace korvelin
