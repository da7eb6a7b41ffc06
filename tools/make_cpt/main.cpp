// korvelin-make-cpt: writes experiment data files from columns of time and potential.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>

#include "convert.h"
#include "document/shown_text.h"
#include "document/version_text.h"
#include "files/abf/abf_file.h"
#include "files/nwb/nwb_reader.h"
#include "nwb_files.h"
#include "output/output_registry.h"
#include "output_names.h"
#include "sweep_inputs.h"

using namespace korvelin;

namespace {

// One line on standard error. The file names and channel names in it come from outside:
// their control characters are shown as escapes, as korvelin-batch shows them.
void Say(const std::string& text) {
    std::cerr << WithoutControls(text) << "\n";
}

int Fail(const std::string& message, int code) {
    Say("korvelin-make-cpt: " + message);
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

int MakeCpt(int argc, char** argv);

int MakeCpt(int argc, char** argv) {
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
    if (options.Version) {
        std::cout << VersionLine("korvelin-make-cpt") << "\n";
        return 0;
    }
    makecpt::Conversion conversion;
    const bool abf = options.Input != "-" && HasAbfExtension(options.Input);
    if (!abf && !options.Channel.empty()) {
        return Fail("--channel chooses a channel of an ABF file; in a text table give "
                    "--potential-column",
                    2);
    }
    const auto convert = [&](std::istream& in) {
        return options.SweepGiven ? makecpt::ConvertAtfSweeps(options, in, conversion, error)
                                  : makecpt::Convert(options, in, conversion, error);
    };
    const bool nwbInput = options.Input != "-" && HasNwbExtension(options.Input);
    if (abf) {
        if (!makecpt::ConvertAbf(options, conversion, error)) {
            return Fail(error, 1);
        }
    } else if (nwbInput) {
        if (!makecpt::ConvertNwb(options, conversion, error)) {
            return Fail(error, 1);
        }
    } else if (options.Input != "-" && HasNwbExtension(options.Output) &&
               std::filesystem::path(options.Input).extension() == ".cpt") {
        if (!makecpt::ConvertExperimentFile(options, conversion, error)) {
            return Fail(error, 1);
        }
    } else if (options.Input == "-") {
        if (!convert(std::cin)) {
            return Fail(InInput("standard input", error), 1);
        }
    } else {
        std::ifstream in(options.Input, std::ios::binary);
        if (!in) {
            return Fail(options.Input + ": cannot be opened", 1);
        }
        if (!convert(in)) {
            return Fail(InInput(options.Input, error), 1);
        }
    }
    if (HasNwbExtension(options.Output) && !makecpt::ConversionToNwb(options, conversion, error)) {
        return Fail(error, 2);
    }
    // One recording split owns its series; the sweeps of --sweep all are named otherwise.
    if (options.Split && !options.Sweep.All) {
        conversion.Removed = makecpt::EarlierParts(options.Output, conversion.Files.size());
    }
    if (!makecpt::SparesInput(conversion, options.Input, error)) {
        return Fail(error, 2);
    }
    for (const std::string& warning : conversion.Warnings) {
        Say("korvelin-make-cpt: warning: " + warning);
    }
    for (const std::string& note : conversion.Notes) {
        std::cerr << "korvelin-make-cpt: note: " << note << "\n";
    }
    if (!makecpt::WriteConversion(conversion, error)) {
        return Fail(error, 1);
    }
    for (const makecpt::OutputFile& file : conversion.Files) {
        Say(file.Summary);
    }
    for (const std::string& path : conversion.Removed) {
        Say(path + ": removed, a part of an earlier --split beyond this one's " +
            std::to_string(conversion.Files.size()));
    }
    return 0;
}

// Memory running out ends the program with a message instead of an abort.
int main(int argc, char** argv) {
    try {
        return MakeCpt(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("there is not enough memory for this conversion", 1);
    }
}
