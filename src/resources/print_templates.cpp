// The abort and page setup dialog templates, as data. Positions and sizes are dialog units;
// the order of the controls is the tab order.
#include "resources/print_templates.h"

namespace korvelin {

namespace {

// Frames and most labels share this id, so it never picks out a single control; a control that
// code must reach needs an id of its own.
constexpr int Unaddressed = -1;

// The edit starts empty and always measures 24 by 12. StyleAutoHScroll lets it take text wider
// than that box.
ControlTemplate Edit(int id, int x, int y) {
    return {ControlKind::Edit, id, {}, x, y, 24, 12, StyleAutoHScroll};
}
// Only the height is fixed, at one line of 8 units; the caller chooses a width that holds the
// text. The style keeps its default, StyleNone.
ControlTemplate Label(int id, std::string_view text, int x, int y, int width) {
    return {ControlKind::LeftText, id, text, x, y, width, 8};
}
ControlTemplate Frame(int x, int y, int width, int height) {
    return {ControlKind::BlackFrame, Unaddressed, {}, x, y, width, height};
}
// For the page setup's column of equal buttons. The abort dialog's button is 40 wide instead of
// 47, so it is written out in full there.
ControlTemplate Button(ControlKind kind, int id, std::string_view text, int x, int y) {
    return {kind, id, text, x, y, 47, 14};
}

} // namespace

// The text and the button are centred in the dialog.
const DialogTemplate& PrintAbortTemplate() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The button leaves 21 units on each side: 21 + 40 + 21 = 82, the dialog's width. A
    // change of either width needs a new x.
    static const DialogTemplate t{"PIABORT",
                                  "Report printing",
                                  44,
                                  46,
                                  82,
                                  44,
                                  {
                                      Label(101, "Printing in progress...", 6, 8, 72),
                                      {ControlKind::PushButton, 102, "&Cancel", 21, 24, 40, 14},
                                  }};
    return t;
}

const DialogTemplate& PageSetupTemplate() {
    // Ids need to be unique only within one dialog: 101 is a label in the abort dialog and the
    // width edit here. Each edit follows its label, so moving an entry changes the tab order as
    // well as the list.
    static const DialogTemplate t{"PAGE_SETUP",
                                  "Page setup",
                                  17,
                                  23,
                                  137,
                                  101,
                                  {
                                      Frame(6, 6, 67, 43),
                                      Label(Unaddressed, "Size of frame [cm]:", 9, 8, 61),
                                      Label(Unaddressed, "width", 11, 21, 18),
                                      Edit(101, 39, 19),
                                      Label(Unaddressed, "height", 10, 34, 21),
                                      Edit(102, 39, 32),
                                      Frame(6, 53, 67, 42),
                                      Label(Unaddressed, "Margins [cm]:", 10, 55, 45),
                                      Label(Unaddressed, "left", 11, 70, 14),
                                      Edit(103, 39, 67),
                                      Label(Unaddressed, "top", 11, 82, 13),
                                      Edit(104, 39, 80),
                                      Button(ControlKind::PushButton, 105, "&Select font", 83, 16),
                                      Button(ControlKind::PushButton, 106, "&Line color", 83, 34),
                                      Button(ControlKind::DefaultPushButton, 1, "&OK", 83, 63),
                                      Button(ControlKind::PushButton, 2, "&Cancel", 83, 81),
                                  }};
    return t;
}

} // namespace korvelin
