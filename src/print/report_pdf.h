// The report page written straight to a PDF file, without a print dialog or a window.
#pragma once

#include <filesystem>
#include <string>

#include "document/document.h"

namespace korvelin {

// Writes the report page of `document` as a one-page A4 PDF file. Runs without a display:
// when the program has no Qt application yet, one is made for the call on the offscreen
// platform. The file is replaced only when it has been written completely; on failure it is
// left as it was, `error` says why and false is returned.
bool WriteReportPdf(const Document& document, const std::filesystem::path& path,
                    std::string& error);

} // namespace korvelin
