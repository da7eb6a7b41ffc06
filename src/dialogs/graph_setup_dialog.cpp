// The graph setup dialog: its radio buttons, colour buttons, preview and OK check.
#include "dialogs/graph_setup_dialog.h"

#include <QTimer>

#include <string>

#include "dialogs/graph_preview.h"
#include "document/dialog_rules.h"
#include "resources/dialog_templates.h"
#include "widgets/common_dialogs.h"
#include "widgets/message_box.h"
#include "widgets/template_dialog.h"

namespace korvelin {

namespace {

// The preview is first drawn this long after the dialog is set up.
constexpr int FirstPreviewDelayMs = 500;

// Holds the dialog together with copy_, the settings being edited. The button handlers change
// copy_ and redraw the preview from it; settings_ is written in Confirm alone, so leaving the
// dialog any other way discards the choices.
class GraphSetupDialog {
public:
    GraphSetupDialog(QWidget* owner, GraphSettings& settings)
        : settings_(settings), copy_(CopyGraphSetup(settings)),
          dialog_(GraphSetupTemplate(), owner),
          preview_(new GraphPreviewWidget(&dialog_,
                                          {dialog_.BaseUnits().BaseX, dialog_.BaseUnits().BaseY})) {
        PlacePreview();
        dialog_.SetControlText(AxisPartsEdit, std::to_string(copy_.AxisParts));
        if (const int button = MarkStyleButton(copy_.MarkStyle); button != 0) {
            dialog_.CheckRadio(button);
        } else {
            dialog_.UncheckAllRadios(); // a stored style no button stands for stays as it is
        }
        // The loop relies on the mark buttons having consecutive ids. Each handler captures its
        // own id by value.
        for (int id = MarkNoneButton; id <= MarkSolidButton; ++id) {
            dialog_.OnCommand(id, [this, id] { ChooseMarkType(id); });
        }
        // Each colour button passes a reference to its own member of copy_, so one method serves
        // all four.
        dialog_.OnCommand(ResultLineButton, [this] { ChooseColour(copy_.ResultLineColor); });
        dialog_.OnCommand(StartingLineButton, [this] { ChooseColour(copy_.StartingLineColor); });
        dialog_.OnCommand(MarkLineButton, [this] { ChooseColour(copy_.MarkLineColor); });
        dialog_.OnCommand(BackgroundButton, [this] { ChooseColour(copy_.BackgroundColor); });
        dialog_.OnCommand(TemplateDialog::OkId, [this] { Confirm(); });
        // With preview_ as the context object, the timer does nothing if the dialog is gone before
        // it fires. Draw reads copy_ at that moment, so choices made during the delay are
        // included.
        QTimer::singleShot(FirstPreviewDelayMs, preview_, [this] { preview_->Draw(copy_); });
    }

    bool Run() { return dialog_.RunModal() == TemplateDialog::OkId; }

private:
    // The preview's frame lies at (68, 19) dialog units, in the left part of the "Colors" box.
    void PlacePreview() {
        const DialogBaseUnits& units = dialog_.BaseUnits();
        // The layout has two pixels per dialog unit, so halving gives units: 136 / 2 = 68 and 38 /
        // 2 = 19. ToPixelsX and ToPixelsY then apply the dialog's own font.
        preview_->move(units.ToPixelsX(GraphPreviewFrame.Left / 2),
                       units.ToPixelsY(GraphPreviewFrame.Top / 2));
        preview_->raise();
    }

    void ChooseMarkType(int button) {
        dialog_.CheckRadio(button);
        MarkStyleOfButton(button, copy_.MarkStyle);
        preview_->Draw(copy_);
    }

    void ChooseColour(Colour& colour) {
        // The chooser works on a local colour, so the member changes only when the choice is
        // confirmed.
        Colour chosen = colour;
        if (Dialogs().ChooseColour(&dialog_, chosen, copy_.CustomColors)) {
            colour = chosen;
        }
        preview_->Draw(copy_);
    }

    void Confirm() {
        if (!AcceptAxisParts(dialog_.ControlText(AxisPartsEdit), copy_.AxisParts)) {
            ShowMessageBox(&dialog_, AxisPartsWarning.Text, AxisPartsWarning.Caption,
                           MessageIcon::Exclamation);
            // Returning without EndDialog keeps the dialog open for another try.
            return;
        }
        StoreGraphSetup(copy_, settings_);
        dialog_.EndDialog(TemplateDialog::OkId);
    }

    GraphSettings& settings_;
    GraphSetupCopy copy_;
    // Members are initialised in declaration order: dialog_ must stay before preview_, which needs
    // it as parent and for its base units.
    TemplateDialog dialog_;
    GraphPreviewWidget* preview_; // owned by the dialog
};

} // namespace

bool RunGraphSetupDialog(QWidget* owner, GraphSettings& settings) {
    GraphSetupDialog dialog(owner, settings);
    return dialog.Run();
}

} // namespace korvelin
