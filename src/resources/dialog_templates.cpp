// The templates of the axis, analysis, parameters, graph setup and description dialogs, as
// data. Positions and sizes are dialog units; the order of the controls is the tab order.
#include "resources/dialog_templates.h"

namespace korvelin {

namespace {

// Builds nine dialog templates as constant data, each a name, a caption, a rectangle and a flat
// list of controls. The small helpers below fill in one control of a fixed kind, and each public
// function lists them in tab order inside a static object that it returns by reference. Ids 1 and
// 2 are OK and Cancel throughout, while the ids from 100 up are reused, so 101 is a different
// field from one dialog to the next and means something only together with its template. Controls
// that no code needs to reach get -1 instead of an id.
constexpr int Unaddressed = -1;

// The text is left empty, so an edit's contents have to be set after the dialog is built. Without
// StyleAutoHScroll in `style` the template does not ask for sideways scrolling, which matters for
// values longer than the box.
ControlTemplate Edit(int id, int x, int y, int width, int height, unsigned style = StyleNone) {
    return {ControlKind::Edit, id, {}, x, y, width, height, style};
}
// The default height of 8 is one line of text. Beside an edit 12 high, a label usually sits 2
// units lower, (12 - 8) / 2, so that both are centred on the same row. A text that has to change
// at run time can't be made here, because the id is fixed at -1.
ControlTemplate Label(std::string_view text, int x, int y, int width, int height = 8) {
    return {ControlKind::LeftText, Unaddressed, text, x, y, width, height};
}
// `text` is kept as a view, not as a copy, and the templates live until the program ends, so pass
// string literals. An "&" in it marks the mnemonic letter.
ControlTemplate Button(int id, std::string_view text, int x, int y, int width, int height) {
    return {ControlKind::PushButton, id, text, x, y, width, height};
}
// The default button is the one Enter presses while an edit has the focus, so a dialog should list
// at most one.
ControlTemplate DefaultButton(int id, std::string_view text, int x, int y, int width, int height) {
    return {ControlKind::DefaultPushButton, id, text, x, y, width, height};
}
// A box owns nothing: the controls inside it are separate entries whose positions count from the
// dialog's corner, not from the box. Moving a box therefore means moving its contents too.
ControlTemplate Group(int id, std::string_view text, int x, int y, int width, int height) {
    return {ControlKind::GroupBox, id, text, x, y, width, height};
}
// Carries no checked state; which button of a set is on has to be chosen after the dialog is
// built.
ControlTemplate Radio(int id, std::string_view text, int x, int y, int width, int height) {
    return {ControlKind::RadioButton, id, text, x, y, width, height};
}
// Only a drawn outline, with neither text nor id. As with a group box, what it surrounds is
// decided by coordinates alone.
ControlTemplate Frame(int x, int y, int width, int height) {
    return {ControlKind::BlackFrame, Unaddressed, {}, x, y, width, height};
}

} // namespace

// In the three axis dialogs the maximum edit 102 comes first, so it is the one that has the
// focus when the dialog opens and the first one Tab reaches.

const DialogTemplate& TimeAxisTemplate() {
    // Built on the first call and kept for the rest of the run, so callers may hold on to the
    // reference. Edit 102 is the maximum and 101 the minimum, as their rows show: edit 102 at y 44
    // has "max" at 46, and edit 101 at 31 has "min" at 33. Swapping the two entries would change
    // the tab order, not the places on screen.
    static const DialogTemplate t{"TIME_AXIS",
                                  "Time axis",
                                  18,
                                  18,
                                  119,
                                  64,
                                  {
                                      Edit(102, 25, 44, 39, 12, StyleAutoHScroll),
                                      Edit(101, 25, 31, 39, 12, StyleAutoHScroll),
                                      Label("Time", 27, 7, 40),
                                      Label("[ms,s,min,h]", 15, 16, 52),
                                      Label("min", 7, 33, 18),
                                      Label("max", 6, 46, 19),
                                      DefaultButton(1, "&OK", 75, 7, 34, 14),
                                      Button(2, "&Cancel", 75, 24, 34, 14),
                                  }};
    return t;
}

const DialogTemplate& PotentialAxisTemplate() {
    // The ids mean the same as on the time axis, 101 for the minimum and 102 for the maximum, so
    // the two dialogs differ in texts, unit list and geometry.
    static const DialogTemplate t{"POTENTIAL_AXIS",
                                  "Potential axis",
                                  18,
                                  18,
                                  123,
                                  68,
                                  {
                                      Edit(102, 28, 46, 36, 12, StyleAutoHScroll),
                                      Edit(101, 28, 33, 36, 12, StyleAutoHScroll),
                                      Label("Potential", 22, 9, 50),
                                      Label("[uV,mV,V]", 21, 18, 50),
                                      Label("min", 10, 35, 18),
                                      Label("max", 9, 48, 19),
                                      DefaultButton(1, "&OK", 76, 9, 38, 14),
                                      Button(2, "&Cancel", 76, 28, 38, 14),
                                  }};
    return t;
}

const DialogTemplate& ConductanceAxisTemplate() {
    // The frame runs from (4, 19) to (83, 50) and holds both rows, the lower edit ending at 35 +
    // 12 = 47. The buttons lie below it at y 58, side by side, where the other two axis dialogs
    // stack them on the right.
    static const DialogTemplate t{"CONDUCTANCE_AXIS",
                                  "Conductance axis",
                                  17,
                                  19,
                                  86,
                                  79,
                                  {
                                      Edit(102, 27, 35, 52, 12, StyleAutoHScroll),
                                      Edit(101, 27, 22, 52, 12, StyleAutoHScroll),
                                      Label("[pS, nS, uS, mS, S]", 13, 6, 70),
                                      Label("min", 9, 26, 18),
                                      Label("max", 7, 37, 20),
                                      Frame(4, 19, 79, 31),
                                      DefaultButton(1, "&OK", 6, 58, 34, 14),
                                      Button(2, "&Cancel", 47, 58, 34, 14),
                                  }};
    return t;
}

// Labels come first here, but they take no input, so Tab still starts at edit 101 and goes down
// through 102 and 103. Each edit belongs to the label 2 units below its top: 14 and 16 for the
// resistance, 27 and 29 for the reference points, 40 and 42 for the analytical points.
const DialogTemplate& AnalysisTemplate() {
    static const DialogTemplate t{"ANALYSIS",
                                  "Analysis parameters",
                                  18,
                                  18,
                                  142,
                                  92,
                                  {
                                      Label("Membrane resistance:", 6, 16, 77),
                                      Label("Reference points:", 6, 29, 77),
                                      Label("Analytical points:", 7, 42, 76),
                                      Edit(101, 84, 14, 46, 12, StyleAutoHScroll),
                                      Edit(102, 84, 27, 46, 12),
                                      Edit(103, 84, 40, 46, 12),
                                      DefaultButton(1, "&OK", 19, 66, 43, 14),
                                      Button(2, "&Cancel", 80, 66, 46, 14),
                                  }};
    return t;
}

// Edits go in pairs, minimum then maximum: 101 and 102 for time, 103 and 104 for potential, 105
// and 106 for conductance. This is the reverse of the tab order in the single axis dialogs, though
// 101 is the minimum of time in both. The potential box repeats the time box 40 units lower (edits
// at 15 and 28 become 55 and 68). OK precedes Cancel in tab order although it is drawn beneath it.
const DialogTemplate& ParametersTemplate() {
    static const DialogTemplate t{"PARAMETERS",
                                  "Parameters",
                                  18,
                                  18,
                                  147,
                                  89,
                                  {
                                      Group(Unaddressed, "Time", 5, 5, 68, 38),
                                      Label("min", 9, 17, 18),
                                      Label("max", 9, 30, 18),
                                      Edit(101, 27, 15, 42, 12, StyleAutoHScroll),
                                      Edit(102, 27, 28, 42, 12, StyleAutoHScroll),
                                      Group(Unaddressed, "Potential", 5, 45, 68, 38),
                                      Label("min", 9, 57, 18),
                                      Label("max", 9, 70, 18),
                                      Edit(103, 27, 55, 42, 12, StyleAutoHScroll),
                                      Edit(104, 27, 68, 42, 12, StyleAutoHScroll),
                                      Group(Unaddressed, "Conductance", 76, 5, 67, 38),
                                      Label("min", 79, 17, 18),
                                      Label("max", 79, 30, 18),
                                      Edit(105, 97, 15, 42, 12, StyleAutoHScroll),
                                      Edit(106, 97, 28, 42, 12),
                                      DefaultButton(1, "&OK", 83, 69, 53, 14),
                                      Button(2, "&Cancel", 83, 51, 53, 14),
                                  }};
    return t;
}

// Asked for before a Ctrl+click on a recording whose file does not state its measuring current:
// the reason goes into text 100, the current into edit 101.
const DialogTemplate& MeasuringCurrentTemplate() {
    // Text 100 is written out in full because Label would give it -1, and the reason could then
    // not be put into it. It starts empty, and its height of 32 leaves room for four lines of 8,
    // ending at y 37, just above the row with the edit and buttons at 41.
    static const DialogTemplate t{"MEASURING_CURRENT",
                                  "Measuring current",
                                  18,
                                  18,
                                  200,
                                  68,
                                  {
                                      {ControlKind::LeftText, 100, {}, 5, 5, 190, 32},
                                      Label("Current", 5, 44, 30),
                                      Edit(101, 38, 42, 60, 12, StyleAutoHScroll),
                                      DefaultButton(1, "&OK", 105, 41, 42, 14),
                                      Button(2, "&Cancel", 152, 41, 42, 14),
                                  }};
    return t;
}

// The sweep and the channel of the ABF recording shown: the sweep's number into edit 101, the
// number of sweeps into text 103, the potential channels into list 102.
const DialogTemplate& SweepChannelTemplate() {
    // List 102 is 60 high from y 27, which reaches 87 in a dialog only 50 high: in a Windows
    // template the height of a drop-down list includes its opened part, so this is not the size of
    // the closed field. Text 103 starts right after edit 101 (35 + 30 = 65, text at 68), so the
    // count reads as part of the sweep's row.
    static const DialogTemplate t{"SWEEP_CHANNEL",
                                  "Sweep and channel",
                                  18,
                                  18,
                                  150,
                                  50,
                                  {
                                      Edit(101, 35, 7, 30, 12, StyleAutoHScroll),
                                      {ControlKind::DropDownList, 102, {}, 35, 27, 60, 60},
                                      Label("Sweep", 5, 9, 28),
                                      {ControlKind::LeftText, 103, {}, 68, 9, 30, 8},
                                      Label("Channel", 5, 29, 28),
                                      DefaultButton(1, "&OK", 103, 7, 42, 14),
                                      Button(2, "&Cancel", 103, 26, 42, 14),
                                  }};
    return t;
}

const DialogTemplate& GraphSetupTemplate() {
    // The left part of the "Colors" box stays empty: the dialog draws its preview there.
    // The radio buttons reach to the right edge of their box (28, 25, 41 and 42 units would
    // do for a smaller check circle), so that "dash line" and "solid line" are not cut off.
    constexpr int RadioWidth = 45;
    // The radio buttons follow one another directly after their box, which keeps them together as
    // one set in tab order. They end at 12 + 45 = 57, inside the box's edge at 5 + 54 = 59, so
    // RadioWidth can grow by 2 at most before they touch it. The color buttons start at x 123,
    // which leaves the strip from 62 to 123 for the preview; a button moved left would cover it.
    static const DialogTemplate t{"GRAPH_SETUP_P",
                                  "Graph setup",
                                  7,
                                  20,
                                  185,
                                  114,
                                  {
                                      Group(102, "Mark type", 5, 7, 54, 62),
                                      Radio(103, "none", 12, 21, RadioWidth, 12),
                                      Radio(104, "dots", 12, 32, RadioWidth, 12),
                                      Radio(105, "dash line", 12, 43, RadioWidth, 12),
                                      Radio(106, "solid line", 12, 54, RadioWidth, 12),
                                      Frame(5, 76, 54, 32),
                                      Label("Axis partition", 10, 79, 46),
                                      Edit(101, 17, 91, 30, 12),
                                      Group(111, "Colors", 62, 7, 119, 75),
                                      Button(107, "&Result line", 123, 16, 53, 14),
                                      Button(108, "&Starting line", 123, 32, 53, 14),
                                      Button(109, "&Mark line", 123, 48, 53, 14),
                                      Button(110, "&Background", 123, 64, 53, 14),
                                      Button(2, "&Cancel", 81, 90, 38, 14),
                                      DefaultButton(1, "&OK", 129, 90, 38, 14),
                                  }};
    return t;
}

// With StyleAutoHScroll a long line scrolls sideways instead of wrapping, so line breaks are the
// ones the user typed. OK keeps id 1 although it is an ordinary push button here, so code that
// tells the buttons apart by id needs no special case. Cancel comes before OK in the tab order,
// matching their places from left to right.
const DialogTemplate& DescriptionTemplate() {
    // Enter starts a new line in the edit, so neither button is the default one.
    static const DialogTemplate t{
        "DESCRIPTION_1",
        "Measurement description",
        10,
        21,
        182,
        119,
        {
            Edit(101, 3, 3, 176, 92,
                 StyleMultiLine | StyleAutoVScroll | StyleAutoHScroll | StyleWantReturn),
            Button(2, "&Cancel", 80, 100, 45, 14),
            Button(1, "&OK", 133, 100, 45, 14),
        }};
    return t;
}

} // namespace korvelin
