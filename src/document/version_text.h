// The line that --version prints, the same for the window and the tools.
#pragma once

#include <string>
#include <string_view>

namespace korvelin {

// The project's version and the source revision it was built from, "1.0 0123456789ab"
// ("1.0 unknown" when built outside a git checkout): what --version prints and every row of
// a results table names.
std::string_view KorvelinVersion();

// "korvelin-batch 1.0 0123456789ab": the program's name and the version it was built as.
std::string VersionLine(std::string_view program);

} // namespace korvelin
