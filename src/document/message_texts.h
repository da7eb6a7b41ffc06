// The texts of the program's messages: the table shown by message code, and the warnings the
// axis and graph setup dialogs show themselves.
#pragma once

#include <optional>
#include <string_view>

namespace korvelin {

// Caption of every message shown by code.
inline constexpr std::string_view MessageCaption = "Korvelin";

// Message codes.
enum : int {
    MessageDiskFull = 4,
    MessageTimeAxisError = 5,
    MessageTooManyPeriods = 9,
    MessagePotentialAxisError = 10,
    MessageConductanceAxisError = 11,
    MessageInvalidResistance = 14,
    MessageInvalidPointNumber = 15,
};

// The text for a message code; no text for a code outside the table, which shows nothing.
std::optional<std::string_view> MessageText(int code);

enum class AxisKind { Time, Potential, Conductance };

// What an axis dialog says when its texts do not give a range, and its caption.
struct DialogWarning {
    std::string_view Text;
    std::string_view Caption;
};
DialogWarning AxisDialogWarning(AxisKind kind);

// What the graph setup dialog says about a partition number outside 2 to 255.
inline constexpr DialogWarning AxisPartsWarning{"Invalid value of parts", "Graph setup"};

} // namespace korvelin
