// korvelin-batch: evaluates an experiment data file from the command line. This program
// links no Qt; a run that asks for a picture is handed over whole to korvelin-batch-pictures,
// or refused in a build without Qt, which has none.
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "batch_options.h"
#include "batch_run.h"
#include "files/nwb/nwb_image_helpers.h"
#include "picture_handover.h"
#include "recording_runs.h"
#include "run/many_runs.h"

namespace {

int RunBatchCommand(int argc, char** argv) {
    using namespace korvelin;
    using namespace korvelin::batch;
    BatchOptions options;
    if (const std::optional<int> status = StartCommandLine(argc, argv, options)) {
        return *status;
    }
    if (options.NeedsPictures()) {
        if (!KORVELIN_BATCH_PICTURES) {
            std::cerr << "korvelin-batch: " << PicturesNotInThisBuild(options) << '\n';
            return ExitRefused;
        }
        const std::string error = HandOverToPictures(argv);
        std::cerr << "korvelin-batch: " << error << '\n';
        return ExitFile;
    }
    // Started before any other thread, and before anything takes a lock a helper would need;
    // they make one image after another as the workers run one recording after another.
    std::optional<NwbImageHelpers> helpers;
    if (const int count = NwbHelperCount(options); count > 0) {
        KeepFreedMemoryForTheNextRun();
        helpers.emplace(count);
    }
    return RunCommand(options, nullptr, std::cout, std::cerr);
}

} // namespace

// Memory running out where no recording's run catches it (while the recordings are found, or
// in a run over one) ends the program with a message instead of an abort.
int main(int argc, char** argv) {
    try {
        return RunBatchCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "korvelin-batch: there is not enough memory for this run\n";
        return korvelin::ExitFile;
    }
}
