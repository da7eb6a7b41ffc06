// The shapes of the program's resources: menus, accelerator tables and dialog templates.
// The resources themselves are data in this folder; the platform layer builds windows from them.
#pragma once

#include <string_view>
#include <vector>

namespace korvelin {

// A menu item; a popup has children and no command; a separator has neither text nor command.
struct MenuItem {
    std::string_view Text; // with "&" before the mnemonic; the key name after spaces
    int Command = 0;
    std::vector<MenuItem> Children;
    bool Separator = false;
};

struct MenuResource {
    std::string_view Name;
    std::vector<MenuItem> Popups;
};

enum class VirtualKey { A, C, D, G, P, T, V, X, Y, F1, F2, F3, F5 };

struct Accelerator {
    VirtualKey Key;
    int Command;
};

struct AcceleratorTable {
    std::string_view Name;
    std::vector<Accelerator> Entries;
};

enum class ControlKind {
    PushButton,
    DefaultPushButton,
    RadioButton,
    GroupBox,
    Edit,
    LeftText,
    BlackFrame,
    Icon,
    DropDownList // a list to choose one item from; its text is the item chosen
};

// Control styles beyond the kind.
enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleAutoHScroll = 1u << 0, // an edit scrolls horizontally
    StyleMultiLine = 1u << 1,
    StyleAutoVScroll = 1u << 2,
    StyleWantReturn = 1u << 3,
    StyleVScrollBar = 1u << 4,
    StyleHScrollBar = 1u << 5,
};

// Position and size in dialog units.
struct ControlTemplate {
    ControlKind Kind;
    int Id;                // -1 for controls nobody addresses
    std::string_view Text; // Windows ANSI; for an icon, the icon's resource name
    int X, Y, Width, Height;
    unsigned Style = StyleNone;
};

struct DialogTemplate {
    std::string_view Name;
    std::string_view Caption;
    int X, Y, Width, Height; // dialog units
    // Controls in template order, which is also the tab order.
    std::vector<ControlTemplate> Controls;
};

} // namespace korvelin
