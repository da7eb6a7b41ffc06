// korvelin-batch: evaluates an experiment data file from the command line. This program
// links no Qt; a run that asks for a picture is handed over whole to korvelin-batch-pictures.
#include <iostream>
#include <string>
#include <vector>

#include "batch_options.h"
#include "batch_run.h"
#include "picture_handover.h"

int main(int argc, char** argv) {
    using namespace korvelin::batch;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParseOutcome parsed = ParseCommandLine(arguments);
    if (!parsed.Ok) {
        std::cerr << "korvelin-batch: " << parsed.Error << '\n';
        return ExitRefused;
    }
    if (parsed.Options.Help) {
        std::cout << UsageText();
        return ExitOk;
    }
    if (parsed.Options.Version) {
        std::cout << "korvelin-batch " << KORVELIN_VERSION << '\n';
        return ExitOk;
    }
    if (parsed.Options.NeedsPictures()) {
        const std::string error = HandOverToPictures(argv);
        std::cerr << "korvelin-batch: " << error << '\n';
        return ExitFile;
    }
    return RunBatch(parsed.Options, nullptr, std::cout, std::cerr);
}
