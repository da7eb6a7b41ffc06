// The message table and the dialogs' own warnings.
#include "document/message_texts.h"

#include <array>
#include <utility>

namespace korvelin {

// Supplies the fixed English wording for message codes and for the axis dialogs. MessageText scans
// a small constant table and returns a view of a string literal, so the text stays valid for the
// whole run. A code without a row gives nullopt, which the caller has to handle.
std::optional<std::string_view> MessageText(int code) {
    static constexpr std::array<std::pair<int, std::string_view>, 7> table{{
        {MessageDiskFull, "Cannot write. Full disk."},
        {MessageTimeAxisError, "Time axis error"},
        {MessageTooManyPeriods, "The time axis spans more than 16000 sampling periods."},
        {MessagePotentialAxisError, "Potential axis error"},
        {MessageConductanceAxisError, "Conductance axis error"},
        {MessageInvalidResistance, "Invalid value of resistance"},
        {MessageInvalidPointNumber, "Invalid value of point number"},
    }};
    for (const auto& [number, text] : table) {
        if (number == code) {
            return text;
        }
    }
    return std::nullopt;
}

DialogWarning AxisDialogWarning(AxisKind kind) {
    switch (kind) {
    case AxisKind::Time:
        return {"Invalid value of time", "Time axis"};
    case AxisKind::Potential:
        return {"Invalid value of potential", "Potential axis"};
    case AxisKind::Conductance:
        break;
    }
    // Conductance breaks out of the switch to reach this return, so a value outside the
    // enumerators gets this text too and no path runs off the end.
    return {"Invalid value of conductance", "Conductance axis"};
}

} // namespace korvelin
