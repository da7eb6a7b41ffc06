// The whole command of korvelin-batch: one recording given by itself runs as it always has;
// several recordings, or folders of them, run on a number of workers, each recording from the
// same settings, with a row of the results table for each in input order.
#pragma once

#include <iosfwd>
#include <string>

#include "batch_options.h"
#include "batch_run.h"
#include "results/result_table.h"

namespace korvelin::batch {

// Runs the command and returns its exit status: for a run over many, 0 when every recording
// succeeded, 1 when any failed, 2 when the command was refused before any ran. What the
// recordings print goes to `out` for one recording given by itself; the results table
// ("-") goes to `out` at the end; errors, notes and the progress line go to `err`.
int RunCommand(const BatchOptions& options, PictureWriter* pictures, std::ostream& out,
               std::ostream& err);

// How many processes should make the NWB images of the command's run: one per worker of a
// run over many on several workers that writes them, no more than the recordings where the
// paths give that count nor than the cores; 0 for any other command, whose images are made
// in the program itself.
int NwbHelperCount(const BatchOptions& options);

} // namespace korvelin::batch
