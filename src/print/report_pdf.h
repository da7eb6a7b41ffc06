// The report page as a PDF document, without a print dialog or a window.
#pragma once

#include <filesystem>
#include <string>

#include "document/document.h"

namespace korvelin {

// Draws the report page of `document` as a one-page A4 PDF document into `bytes`. Runs
// without a display: when the program has no Qt application yet, one is made for the call
// on the offscreen platform. On failure `error` says why and false is returned.
bool DrawReportPdf(const Document& document, std::string& bytes, std::string& error);

// The same document written to `path` through WriteFileAtomically: whole or not at all; on
// failure the file is left as it was and `error` names it with the reason.
bool WriteReportPdf(const Document& document, const std::filesystem::path& path,
                    std::string& error);

} // namespace korvelin
