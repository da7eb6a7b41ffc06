// The main window's menu, accelerators and About dialog, as data.
#include "resources/main_resources.h"

namespace korvelin {

namespace {

MenuItem Item(std::string_view text, int command) {
    return MenuItem{text, command, {}, false};
}
MenuItem Separator() {
    return MenuItem{{}, 0, {}, true};
}
MenuItem Popup(std::string_view text, std::vector<MenuItem> items) {
    return MenuItem{text, 0, std::move(items), false};
}

} // namespace

const MenuResource& MainMenu() {
    // The key names after the item texts are part of the texts, spaces included.
    static const MenuResource menu{
        "MENU_1",
        {
            Popup("&File", {Item("&Open              F2", 102), Item("&Save               F3", 103),
                            Item("Sa&ve as ...", 104), Separator(), Item("Page se&tup", 105),
                            Item("&Print               F5", 106), Separator(),
                            Item("&Config write", 107), Separator(), Item("E&xit", 108)}),
            Popup("&Range", {Item("&Time axis", 201), Item("&Voltage axis", 202),
                             Item("&Conductance axis", 203), Separator(), Item("&Analysis", 204),
                             Item("&Parameters", 205), Item("&Description", 206)}),
            Popup("&Options", {Item("&Average values", 301), Item("&Fourier analysis", 302)}),
            Popup("&Setup", {Item("&Graph setup", 401)}),
            Popup("&Help", {Item("&Help index       F1", 501), Item("&About...", 502)}),
        }};
    return menu;
}

const AcceleratorTable& MainAccelerators() {
    // Plain keys: no Shift, Ctrl or Alt. F1 carries command 701, which the window runs as
    // the help index, the command its menu item names.
    static const AcceleratorTable table{"MAIN_ACCEL",
                                        {{VirtualKey::A, 204},
                                         {VirtualKey::P, 205},
                                         {VirtualKey::D, 206},
                                         {VirtualKey::X, 201},
                                         {VirtualKey::Y, 202},
                                         {VirtualKey::C, 203},
                                         {VirtualKey::T, 201},
                                         {VirtualKey::V, 202},
                                         {VirtualKey::G, 203},
                                         {VirtualKey::F1, 701},
                                         {VirtualKey::F2, 102},
                                         {VirtualKey::F3, 103},
                                         {VirtualKey::F5, 106}}};
    return table;
}

const DialogTemplate& AboutTemplate() {
    // An icon control takes the icon's own size; its width and height stay 0.
    static const DialogTemplate about{
        "ABOUT",
        "Korvelin",
        20,
        18,
        135,
        79,
        {
            {ControlKind::Icon, -1, "ICON_1", 16, 47, 0, 0},
            {ControlKind::Icon, -1, "ICON_2", 105, 20, 0, 0},
            {ControlKind::DefaultPushButton, 1, "&OK", 79, 52, 44, 14},
            {ControlKind::LeftText, -1, "Measurement system and program", 12, 9, 115, 8},
            {ControlKind::LeftText, -1, "\"Korvelin\"", 13, 18, 81, 8},
            {ControlKind::LeftText, -1, "v. 1.0", 39, 51, 20, 8},
            {ControlKind::BlackFrame, -1, "", 6, 7, 124, 33},
            {ControlKind::BlackFrame, -1, "", 6, 43, 61, 33},
            {ControlKind::LeftText, -1, "Written for the lab", 12, 27, 78, 8},
            {ControlKind::LeftText, -1, "Korvelin, 2026", 10, 65, 50, 8},
        }};
    return about;
}

} // namespace korvelin
