// One korvelin-batch run over one recording given by itself: the run of the recording, its
// messages on standard error, and its outputs written together.
#pragma once

#include <iosfwd>

#include "batch_options.h"
#include "run/recording_run.h"

namespace korvelin::batch {

// Runs `options` and returns the exit status. What the run prints goes to `out`, followed by
// the outputs named "-" (the export and the pictures), before the output files are put in
// place together; an error goes to `err` as one line. `pictures` may be null when
// the options ask for no picture.
int RunBatch(const BatchOptions& options, PictureWriter* pictures, std::ostream& out,
             std::ostream& err);

} // namespace korvelin::batch
