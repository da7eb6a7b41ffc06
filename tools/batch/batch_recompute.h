// korvelin-batch --recompute: a results table computed again, its differences and summary
// printed.
#pragma once

#include <iosfwd>

#include "batch_options.h"

namespace korvelin::batch {

// Prints a line for each row that differs and the summary to `out`, or why the table cannot
// be read to `err`; returns 0 when every row is identical, 1 when one differs, 2 when the
// table cannot be read.
int RunRecompute(const BatchOptions& options, std::ostream& out, std::ostream& err);

} // namespace korvelin::batch
