// korvelin-batch: evaluates an experiment data file from the command line. This program
// links no Qt; a run that asks for a picture is handed over whole to korvelin-batch-pictures.
#include <iostream>
#include <optional>
#include <string>

#include "batch_options.h"
#include "batch_run.h"
#include "picture_handover.h"
#include "recording_runs.h"

int main(int argc, char** argv) {
    using namespace korvelin;
    using namespace korvelin::batch;
    BatchOptions options;
    if (const std::optional<int> status = StartCommandLine(argc, argv, options)) {
        return *status;
    }
    if (options.NeedsPictures()) {
        const std::string error = HandOverToPictures(argv);
        std::cerr << "korvelin-batch: " << error << '\n';
        return ExitFile;
    }
    return RunCommand(options, nullptr, std::cout, std::cerr);
}
