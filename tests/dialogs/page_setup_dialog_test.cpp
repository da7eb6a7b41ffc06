// The page setup dialog: what it shows, what OK stores and what Cancel keeps.
#include <gtest/gtest.h>

#include "dialogs/page_setup_dialog.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

// Serves both as the font chooser's answer and as the expected result. Its values have to differ
// from a default LogFont, or the test could not tell a stored font from an untouched one.
LogFont Arial() {
    LogFont font;
    font.FaceName.Set("Arial");
    font.Height = -16;
    font.Weight = 700;
    return font;
}

TEST(PageSetupDialog, ShowsTheLengthsAndCancelKeepsEverything) {
    GraphSettings settings;
    const GraphSettings before = settings;
    ScriptedDialogs().QueueFont(std::make_pair(Arial(), Rgb(255, 0, 0)));
    ScriptedDialogs().QueueColour(Rgb(0, 255, 0));
    std::vector<std::string> shown;
    // The texts are only collected here and compared once the dialog has closed. Font, line colour
    // and width are then all changed before Cancel, so each kind of edit is shown to stay in the
    // dialog.
    WhenDialogOpens([&shown](TemplateDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Page setup");
        for (const int id : {FrameWidthEdit, FrameHeightEdit, MarginLeftEdit, MarginTopEdit}) {
            shown.push_back(d.ControlText(id));
        }
        PressButton(d, SelectFontButton);
        PressButton(d, LineColourButton);
        TypeInto(d, FrameWidthEdit, "20");
        PressButton(d, TemplateDialog::CancelId);
    });
    RunPageSetupDialog(nullptr, settings);
    EXPECT_EQ(shown, (std::vector<std::string>{"16.0", "24.0", "2.0", "1.0"}));
    EXPECT_EQ(settings, before);
}

TEST(PageSetupDialog, OkStoresTheWorkingSettings) {
    GraphSettings settings;
    settings.CustomColors.fill(Rgb(1, 2, 3)); // the line colour chooser does not offer these
    settings.PrintLineColor = Rgb(10, 20, 30);
    ScriptedDialogs().QueueFont(std::make_pair(Arial(), Rgb(255, 0, 0)));
    ScriptedDialogs().QueueColour(Rgb(0, 0, 255));
    WhenDialogOpens([](TemplateDialog& d) {
        PressButton(d, SelectFontButton);
        PressButton(d, LineColourButton);
        // Each edit takes a different path. A frame width of "0.5" is not accepted and becomes 16,
        // leading blanks before "30" are skipped, "2,5" with a comma is not read as a number and
        // gives a margin of 0, and a margin of "-1" is stored as it is.
        TypeInto(d, FrameWidthEdit, "0.5");
        TypeInto(d, FrameHeightEdit, "  30");
        TypeInto(d, MarginLeftEdit, "2,5");
        TypeInto(d, MarginTopEdit, "-1");
        PressButton(d, TemplateDialog::OkId);
    });
    RunPageSetupDialog(nullptr, settings);
    EXPECT_EQ(Extended(settings.FrameWidth), 16);
    EXPECT_EQ(Extended(settings.FrameHeight), 30);
    EXPECT_EQ(Extended(settings.MarginLeft), 0);
    EXPECT_EQ(Extended(settings.MarginTop), -1);
    EXPECT_EQ(settings.PrintFont, Arial());
    EXPECT_EQ(settings.PrintFontColor, Rgb(255, 0, 0));
    EXPECT_EQ(settings.PrintLineColor, Rgb(0, 0, 255));

    ASSERT_EQ(ScriptedDialogs().FontRequests().size(), 1u);
    // The chooser opens with the font held in the settings, here still the default one.
    EXPECT_EQ(ScriptedDialogs().FontRequests()[0].Font, LogFont());
    ASSERT_EQ(ScriptedDialogs().ColourRequests().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().ColourRequests()[0].Initial, Rgb(10, 20, 30));
    for (const Colour c : ScriptedDialogs().ColourRequests()[0].CustomColours) {
        // The custom colours offered are all white although the settings were filled with (1, 2,
        // 3), and the check after the loop shows that the settings' own entry survives.
        EXPECT_EQ(c, Rgb(255, 255, 255));
    }
    EXPECT_EQ(settings.CustomColors[0], Rgb(1, 2, 3));
}

} // namespace
} // namespace korvelin
