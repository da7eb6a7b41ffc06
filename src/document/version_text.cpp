// The line that --version prints.
#include "document/version_text.h"

namespace korvelin {

std::string VersionLine(std::string_view program) {
    return std::string(program) + " " + std::string(KorvelinVersion());
}

} // namespace korvelin
