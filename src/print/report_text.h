// The text block of the report page: file name, measurement description and the evaluation
// settings, one piece per line, with tabs between names and values.
#pragma once

#include <string>

#include "document/document.h"

namespace korvelin {

// Windows ANSI text; every piece ends with CR LF.
std::string ReportText(const Document& document);

} // namespace korvelin
