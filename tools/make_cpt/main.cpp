// korvelin-make-cpt: writes experiment data files from columns of time and potential.
#include <fstream>
#include <iostream>

#include "convert.h"
#include "output/output_registry.h"
#include "output_names.h"

using namespace korvelin;

namespace {

int Fail(const std::string& message, int code) {
    std::cerr << "korvelin-make-cpt: " << message << "\n";
    if (code == 2) {
        std::cerr << "Try 'korvelin-make-cpt --help'.\n";
    }
    return code;
}

// "in.csv, line 3, column 2: ..." for a place in the input, "in.csv: ..." for the whole.
std::string InInput(const std::string& input, const std::string& error) {
    return input + (error.starts_with("line ") ? ", " : ": ") + error;
}

} // namespace

int main(int argc, char** argv) {
    // A signal while the parts of --split take their places puts the earlier files back.
    UndoPendingOutputsOnSignals();
    makecpt::Options options;
    std::string error;
    if (!makecpt::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        return Fail(error, 2);
    }
    if (options.Help) {
        std::cout << makecpt::Usage();
        return 0;
    }
    makecpt::Conversion conversion;
    if (options.Input == "-") {
        if (!makecpt::Convert(options, std::cin, conversion, error)) {
            return Fail(InInput("standard input", error), 1);
        }
    } else {
        std::ifstream in(options.Input, std::ios::binary);
        if (!in) {
            return Fail(options.Input + ": cannot be opened", 1);
        }
        if (!makecpt::Convert(options, in, conversion, error)) {
            return Fail(InInput(options.Input, error), 1);
        }
    }
    if (options.Split) {
        conversion.Removed = makecpt::EarlierParts(options.Output, conversion.Files.size());
    }
    if (!makecpt::SparesInput(conversion, options.Input, error)) {
        return Fail(error, 2);
    }
    for (const std::string& warning : conversion.Warnings) {
        std::cerr << "korvelin-make-cpt: warning: " << warning << "\n";
    }
    if (!makecpt::WriteConversion(conversion, error)) {
        return Fail(error, 1);
    }
    for (const makecpt::OutputFile& file : conversion.Files) {
        std::cerr << file.Summary << "\n";
    }
    for (const std::string& path : conversion.Removed) {
        std::cerr << path << ": removed, a part of an earlier --split beyond this one's "
                  << conversion.Files.size() << "\n";
    }
    return 0;
}
