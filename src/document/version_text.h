// The line that --version prints, the same for the window and the tools.
#pragma once

#include <string>
#include <string_view>

namespace korvelin {

// "korvelin-batch 1.0": the program's name and the version it was built as.
std::string VersionLine(std::string_view program);

} // namespace korvelin
