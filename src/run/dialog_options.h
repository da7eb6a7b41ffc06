// The options that stand for the Analysis and Parameters dialogs, applied through the same
// rules as the dialogs' OK.
#pragma once

#include <optional>
#include <string>

#include "document/document.h"
#include "run/run_options.h"

namespace korvelin {

// --resistance, --reference-points and --analytical-points, in that order. Returns the
// message of the first refused value (the dialog's message, then the value), or nothing
// when all were taken.
std::optional<std::string> ApplyAnalysisOptions(Measurement& doc, const RunOptions& options);

// --time-range, --potential-range and --conductance-range, in that order, likewise.
std::optional<std::string> ApplyRangeOptions(Measurement& doc, const RunOptions& options);

} // namespace korvelin
