// korvelin-make-cpt: writes an experiment data file from columns of time and potential.
#include <fstream>
#include <iostream>

#include "document/settings_file.h"
#include "files/experiment_file.h"
#include "make_cpt.h"

using namespace korvelin;

namespace {

int Fail(const std::string& message, int code) {
    std::cerr << "korvelin-make-cpt: " << message << "\n";
    if (code == 2) {
        std::cerr << "Try 'korvelin-make-cpt --help'.\n";
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    makecpt::Options options;
    std::string error;
    if (!makecpt::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        return Fail(error, 2);
    }
    if (options.Help) {
        std::cout << makecpt::Usage();
        return 0;
    }
    std::vector<Sample> samples;
    if (options.Input == "-") {
        if (!makecpt::ReadColumns(std::cin, samples, error)) {
            return Fail("standard input, " + error, 1);
        }
    } else {
        std::ifstream in(options.Input, std::ios::binary);
        if (!in) {
            return Fail(options.Input + ": cannot be opened", 1);
        }
        if (!makecpt::ReadColumns(in, samples, error)) {
            return Fail(options.Input + ", " + error, 1);
        }
    }
    const auto bytes = EncodeExperimentFile(samples, options.Header);
    if (!WriteFileAtomically(options.Output, bytes.data(), bytes.size(), error)) {
        return Fail(options.Output + ": " + error, 1);
    }
    std::cerr << options.Output << ": " << samples.size() << " samples\n";
    return 0;
}
