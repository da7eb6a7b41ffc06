// The page setup dialog: the four lengths, the font chooser and the line colour chooser.
#include "dialogs/page_setup_dialog.h"

#include <array>
#include <optional>
#include <string>

#include "resources/print_templates.h"
#include "units/page_lengths.h"
#include "widgets/common_dialogs.h"
#include "widgets/template_dialog.h"

namespace korvelin {

namespace {

// Lets the user edit a working copy of the page settings and writes it back only after OK.
// PageSettingsOf takes the values out of the graph settings, the two choosers and Confirm change
// the copy, and Run hands it over for StorePageSettings to put back. Those two functions cover the
// same seven values, so a setting added to one belongs in the other as well.
constexpr int EditTextLimit = 20;

// The block of page settings the dialog works on.
struct PageSettings {
    PageLengths Lengths;
    LogFont PrintFont;
    Colour PrintFontColor = 0;
    Colour PrintLineColor = 0;
};

// The values are matched to members by position, so their order here must follow the declarations
// in PageSettings and PageLengths.
PageSettings PageSettingsOf(const GraphSettings& s) {
    return {{s.FrameWidth, s.FrameHeight, s.MarginLeft, s.MarginTop},
            s.PrintFont,
            s.PrintFontColor,
            s.PrintLineColor};
}

void StorePageSettings(const PageSettings& page, GraphSettings& s) {
    s.FrameWidth = page.Lengths.FrameWidth;
    s.FrameHeight = page.Lengths.FrameHeight;
    s.MarginLeft = page.Lengths.MarginLeft;
    s.MarginTop = page.Lengths.MarginTop;
    s.PrintFont = page.PrintFont;
    s.PrintFontColor = page.PrintFontColor;
    s.PrintLineColor = page.PrintLineColor;
}

class PageSetupDialog {
public:
    // The edits are filled once from working_; after that the typed lengths stay in the edits
    // until Confirm reads them.
    PageSetupDialog(QWidget* owner, const GraphSettings& settings)
        : working_(PageSettingsOf(settings)), dialog_(PageSetupTemplate(), owner) {
        const PageLengths& lengths = working_.Lengths;
        SetLength(FrameWidthEdit, lengths.FrameWidth);
        SetLength(FrameHeightEdit, lengths.FrameHeight);
        SetLength(MarginLeftEdit, lengths.MarginLeft);
        SetLength(MarginTopEdit, lengths.MarginTop);
        dialog_.OnCommand(SelectFontButton, [this] { ChooseFont(); });
        dialog_.OnCommand(LineColourButton, [this] { ChooseLineColour(); });
        dialog_.OnCommand(TemplateDialog::OkId, [this] { Confirm(); });
    }

    // The working settings once the dialog was confirmed.
    std::optional<PageSettings> Run() {
        if (dialog_.RunModal() != TemplateDialog::OkId) {
            // An empty result tells the caller that there is nothing to store, even if a font or
            // colour was chosen before the dialog was left.
            return std::nullopt;
        }
        return working_;
    }

private:
    void SetLength(int id, Real centimetres) {
        dialog_.SetControlText(id, PageLengthText(centimetres));
    }

    void ChooseFont() {
        // The chooser gets local copies, so font and colour are taken over together or not at all.
        LogFont font = working_.PrintFont;
        Colour colour = working_.PrintFontColor;
        if (Dialogs().ChooseFont(&dialog_, font, colour)) {
            working_.PrintFont = font;
            working_.PrintFontColor = colour;
        }
    }

    // The custom colours start white every time; what the user puts there is not kept.
    void ChooseLineColour() {
        std::array<Colour, 16> custom{};
        custom.fill(Rgb(255, 255, 255));
        Colour colour = working_.PrintLineColor;
        if (Dialogs().ChooseColour(&dialog_, colour, custom)) {
            working_.PrintLineColor = colour;
        }
    }

    void Confirm() {
        std::array<std::string, 4> texts;
        // This order must match the argument order below: texts[2], for example, is the left
        // margin.
        const std::array<int, 4> ids{FrameWidthEdit, FrameHeightEdit, MarginLeftEdit,
                                     MarginTopEdit};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // No typing limit is set on these edits, so the length is cut here: of 25 characters
            // the first 20 are used. An empty text stays empty.
            texts[i] = dialog_.ControlText(ids[i]).substr(0, EditTextLimit);
        }
        // The lengths must reach working_ before the dialog ends, since Run returns that copy.
        ApplyPageLengthTexts({texts[0], texts[1], texts[2], texts[3]}, working_.Lengths);
        dialog_.EndDialog(TemplateDialog::OkId);
    }

    PageSettings working_;
    TemplateDialog dialog_;
};

} // namespace

void RunPageSetupDialog(QWidget* owner, GraphSettings& settings) {
    PageSetupDialog dialog(owner, settings);
    if (const std::optional<PageSettings> confirmed = dialog.Run()) {
        StorePageSettings(*confirmed, settings);
    }
}

} // namespace korvelin
