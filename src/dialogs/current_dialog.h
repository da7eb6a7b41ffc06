// The dialog that asks for the measuring current of a recording whose file does not state it.
#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace korvelin {

// Shows `reason` (Windows ANSI) and an edit holding `current` (Windows ANSI, at most 20
// characters) modally over `owner`. OK puts the edit's text into `current` and gives true;
// Cancel leaves it and gives false.
bool RunCurrentDialog(QWidget* owner, std::string_view reason, std::string& current);

} // namespace korvelin
