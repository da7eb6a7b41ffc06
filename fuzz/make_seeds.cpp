// korvelin-fuzz-seeds: writes the seed inputs of every fuzz target from the test vectors and
// the example recording, so that fuzzing starts from files and options that are used.
//   korvelin-fuzz-seeds FIXTURES_DIR EXAMPLES_DIR OUT_DIR
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/byte_codec.h"
#include "document/settings_file.h"
#include "evaluation_input.h"
#include "files/abf/abf_file.h"
#include "files/cpt/experiment_file.h"
#include "files/nwb/nwb_writer.h"
#include "results/result_table.h"
#include "slope_kernel_input.h"
#include "support/kit.h"
#include "support/manifest_line.h"

namespace {

namespace fs = std::filesystem;
using namespace korvelin;
using Bytes = std::vector<std::uint8_t>;
using Args = std::vector<std::string>;

using korvelin::testing::ReadBytes;

// Makes the target's directory when needed and replaces a seed of the same name, so names must
// differ within one directory. Binary mode keeps line ends and zero bytes as they are.
void WriteSeed(const fs::path& dir, const std::string& name, const std::string& bytes) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Built from the byte range, so the length is kept and a zero byte does not end the text.
std::string AsText(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The manifest's batch arguments as option texts, file name last.
struct Run {
    std::string Name;
    // An option without values still has an entry, with an empty list, so its presence can be told
    // from its absence.
    std::map<std::string, Args> Options; // option name to its values
    std::string DataFile;
};

// Walks the line's strings in order: the one after "name" is the run's name, and those between
// "args" and "note" are the arguments. For "--time-range", "0", "10", "x.cpt" the option takes two
// values, and the third string, finding the list full, becomes DataFile. A line without "args"
// gives a run with no DataFile, which main passes over.
Run ReadRun(const std::string& line) {
    const std::vector<std::string> strings = testing::ManifestStrings(line);
    Run run;
    std::size_t at = 0;
    while (at < strings.size() && strings[at] != "name") {
        ++at;
    }
    run.Name = at + 1 < strings.size() ? strings[at + 1] : "";
    while (at < strings.size() && strings[at] != "args") {
        ++at;
    }
    std::string option;
    for (++at; at < strings.size() && strings[at] != "note"; ++at) {
        // Tests for a prefix of two dashes, so a negative value such as "-80 mV" stays a value of
        // the current option.
        if (strings[at].rfind("--", 0) == 0) {
            option = strings[at];
            // The bare lookup makes the entry even if no value follows; RecordAfter relies on
            // presence alone for --fourier.
            run.Options[option];
        } else if (!option.empty() && run.Options[option].size() < 2) {
            run.Options[option].push_back(strings[at]);
        } else {
            // A later bare string replaces an earlier one, which is why the data file has to come
            // last.
            run.DataFile = strings[at];
        }
        const Args& values = run.Options[option];
        // For --export and --settings this already holds at the option itself, so a string after
        // them goes to DataFile until the real file name replaces it. The other four are closed
        // after their first value: in "--evaluate", "1150", "x.cpt" the file name would otherwise
        // be taken as a second value.
        if (option == "--export" || option == "--settings" ||
            ((option == "--resistance" || option == "--reference-points" ||
              option == "--analytical-points" || option == "--evaluate") &&
             values.size() == 1)) {
            option.clear(); // one value; what follows is the next option or the file
        }
    }
    return run;
}

// Gives an empty text for an option or value that is not there, which is also how the evaluation
// input marks an option as not given.
std::string Value(const Run& run, const std::string& option, std::size_t index) {
    const auto found = run.Options.find(option);
    return found != run.Options.end() && index < found->second.size() ? found->second[index] : "";
}

// AxisParts and Description are not set here and so stay empty, that is, not given. The texts must
// hold no line feed, since JoinEvaluationInput ends each field with one and a further one would
// shift the fields after it.
std::array<std::string, fuzz::FieldCount> EvaluationFields(const Run& run) {
    std::array<std::string, fuzz::FieldCount> f;
    f[fuzz::Resistance] = Value(run, "--resistance", 0);
    f[fuzz::ReferencePoints] = Value(run, "--reference-points", 0);
    f[fuzz::AnalyticalPoints] = Value(run, "--analytical-points", 0);
    f[fuzz::TimeMin] = Value(run, "--time-range", 0);
    f[fuzz::TimeMax] = Value(run, "--time-range", 1);
    f[fuzz::PotentialMin] = Value(run, "--potential-range", 0);
    f[fuzz::PotentialMax] = Value(run, "--potential-range", 1);
    f[fuzz::ConductanceMin] = Value(run, "--conductance-range", 0);
    f[fuzz::ConductanceMax] = Value(run, "--conductance-range", 1);
    f[fuzz::EvaluateAt] = Value(run, "--evaluate", 0);
    f[fuzz::AverageFirst] = Value(run, "--average", 0);
    f[fuzz::AverageSecond] = Value(run, "--average", 1);
    f[fuzz::FourierFirst] = Value(run, "--fourier", 0);
    f[fuzz::FourierSecond] = Value(run, "--fourier", 1);
    return f;
}

// The texts a run gives, as the quantity target reads them: single values alone, range
// pairs on two lines.
std::vector<std::string> QuantityTexts(const Run& run) {
    std::vector<std::string> texts;
    for (const char* option : {"--resistance", "--reference-points", "--analytical-points"}) {
        if (!Value(run, option, 0).empty()) {
            texts.push_back(Value(run, option, 0));
        }
    }
    for (const char* option : {"--time-range", "--potential-range", "--conductance-range"}) {
        // Looks at the second value, so a range with just one value adds no text.
        if (!Value(run, option, 1).empty()) {
            texts.push_back(Value(run, option, 0) + "\n" + Value(run, option, 1));
        }
    }
    return texts;
}

std::vector<std::string> HeaderTexts(const ExperimentHeader& h) {
    return {h.TimeRangeText.Min.Str() + "\n" + h.TimeRangeText.Max.Str(),
            h.PotentialRangeText.Min.Str() + "\n" + h.PotentialRangeText.Max.Str(),
            h.CurrentText.Str()};
}

// The settings record a run leaves behind: the file's header and the run's values.
Bytes RecordAfter(const ExperimentHeader& header, const Run& run) {
    // Just the resistance text and the evaluation option come from the run; the other settings
    // keep the defaults of GraphSettings. A run with --fourier gets the Fourier option even if it
    // names --average too.
    GraphSettings settings;
    settings.ResistanceText.Set(Value(run, "--resistance", 0));
    settings.EvaluationOption = run.Options.count("--fourier") ? EvaluateFourier : EvaluateAverages;
    const SettingsImage image = EncodeSettings(header, settings);
    return {image.begin(), image.end()};
}

// Writes four bytes with no range check: the caller must make sure that at + 4 lies within the
// buffer.
void PutU32(Bytes& b, std::size_t at, std::uint32_t value) {
    bytes::WriteU32(b.data() + at, value);
}

// The first two sweeps of an ABF 1 file without a sweep table: the samples end after them.
Bytes ShortAbf1(Bytes file, std::uint32_t sweepValues) {
    constexpr std::size_t DataAt = 2048;
    PutU32(file, 10, 2 * sweepValues); // values of the whole file
    PutU32(file, 16, 2);               // sweeps
    // Two sweeps of two-byte values: with 2400 values a sweep, 2048 + 2 * 2400 * 2 = 11648 bytes.
    file.resize(DataAt + 2 * sweepValues * 2);
    return file;
}

// The first two sweeps of an ABF 2 file: the samples cut after them and the sweep table moved
// right behind them.
Bytes ShortAbf2(Bytes file, std::uint32_t sweepValues) {
    // Section entries are 16 bytes long and start at byte 76, so the data entry is at 76 + 16 * 10
    // = 236 and the sweep table entry at 316. An entry begins with a block number, in blocks of
    // 512 bytes, and has its count at offset 8.
    constexpr std::size_t Sections = 76, Entry = 16, Data = 10, Synch = 15;
    const std::size_t dataAt = bytes::ReadU32(file.data() + Sections + Entry * Data) * 512;
    const std::size_t synchAt = bytes::ReadU32(file.data() + Sections + Entry * Synch) * 512;
    // Two entries of eight bytes each, copied out before the file is cut, because the table may
    // lie behind the cut.
    const Bytes table(file.begin() + static_cast<std::ptrdiff_t>(synchAt),
                      file.begin() + static_cast<std::ptrdiff_t>(synchAt + 16));
    // Rounded up to a whole block, since the entry can store just a block number. If the data
    // began at 1024, two sweeps of 2000 values would end at 9024, and the table would go to 9216,
    // block 18.
    const std::size_t newSynchAt = (dataAt + 2 * sweepValues * 2 + 511) / 512 * 512;
    PutU32(file, Sections + Entry * Data + 8, 2 * sweepValues);
    PutU32(file, Sections + Entry * Synch, static_cast<std::uint32_t>(newSynchAt / 512));
    PutU32(file, Sections + Entry * Synch + 8, 2);
    PutU32(file, 12, 2);
    // The file must end exactly at newSynchAt before the table is appended, or the block number
    // written above would not point at it.
    file.resize(newSynchAt);
    file.insert(file.end(), table.begin(), table.end());
    return file;
}

// `file` with the 32-bit fields at `fields` set to the values given: a header whose counts
// announce far more than the file holds.
Bytes Announcing(Bytes file, std::initializer_list<std::pair<std::size_t, std::uint32_t>> fields) {
    // The length stays as it was, so the counts alone disagree with the content.
    for (const auto& [at, value] : fields) {
        PutU32(file, at, value);
    }
    return file;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: korvelin-fuzz-seeds FIXTURES_DIR EXAMPLES_DIR OUT_DIR\n";
        return 2;
    }
    const fs::path vectors = fs::path(argv[1]) / "vectors";
    const fs::path examples = argv[2];
    const fs::path out = argv[3];

    std::vector<Run> runs;
    std::ifstream manifest(vectors / "manifest.jsonl");
    for (std::string line; std::getline(manifest, line);) {
        // A line that names no data file has nothing to decode and gives no seeds.
        if (Run run = ReadRun(line); !run.DataFile.empty()) {
            runs.push_back(run);
        }
    }
    // The example as its README evaluates it, and once more for a Fourier transform.
    Run example{"relaxation",
                {{"--reference-points", {"51"}},
                 {"--analytical-points", {"51"}},
                 {"--conductance-range", {"0", "100 nS"}},
                 {"--evaluate", {"1150"}},
                 {"--average", {"1400", "2900"}}},
                ""};
    Run exampleFourier = example;
    // The name becomes the seed's file name; without the suffix the second run would overwrite the
    // first one's seeds.
    exampleFourier.Name += "_fourier";
    exampleFourier.Options.erase("--average");
    exampleFourier.Options["--fourier"] = {"1150", "3200"};

    std::vector<std::string> quantities = {
        "10 G",   "1 uA",    "$7F", "-$8000", "+12", "16.0", "16.0\n24.0\n2.0\n1.0",
        "1.5E-3", "0\n10 nS"};
    // Writes one recording's seeds for several targets under the run's name and gathers its
    // quantity texts for later. Decoding comes first, so a file that is refused leaves no seeds
    // and gives false.
    const auto add = [&](const Run& run, const Bytes& file, bool withRecord) {
        ExperimentData data;
        if (DecodeExperimentFile(file, data) != ReadResult::Ok) {
            return false;
        }
        WriteSeed(out / "fuzz_experiment_file", run.Name, AsText(file));
        const Bytes record = RecordAfter(data.Header, run);
        WriteSeed(out / "fuzz_settings_record", run.Name, AsText(record));
        // The evaluation target takes a whole settings record behind the image as its starting
        // state, so the record goes after the file bytes.
        Bytes rest = file;
        if (withRecord) {
            rest.insert(rest.end(), record.begin(), record.end());
        }
        // The first samples of each recording, in windows of the default 7 and of 51 (the
        // conductance run's seeds in windows of 7).
        const auto head = std::span<const Sample>(data.Samples)
                              .first(std::min<std::size_t>(data.Samples.size(), 400));
        // The number is the half width of the window: 3 gives 2 * 3 + 1 = 7 samples and 25 gives
        // 51. A recording with fewer than 400 samples is used whole.
        WriteSeed(out / "fuzz_slope_kernel", run.Name + "_3", fuzz::JoinSlopeKernelInput(3, head));
        WriteSeed(out / "fuzz_slope_kernel", run.Name + "_25",
                  fuzz::JoinSlopeKernelInput(25, head));
        WriteSeed(out / "fuzz_conductance_run", run.Name, fuzz::JoinSlopeKernelInput(3, head));
        WriteSeed(out / "fuzz_average_sums", run.Name, fuzz::JoinSlopeKernelInput(0, head));
        WriteSeed(out / "fuzz_evaluation", run.Name,
                  fuzz::JoinEvaluationInput(EvaluationFields(run), rest));
        for (std::vector<std::string> texts : {QuantityTexts(run), HeaderTexts(data.Header)}) {
            quantities.insert(quantities.end(), texts.begin(), texts.end());
        }
        return true;
    };
    for (const Run& run : runs) {
        if (!add(run, ReadBytes(vectors / run.DataFile), false)) {
            std::cerr << "korvelin-fuzz-seeds: cannot read " << run.DataFile << "\n";
            return 1;
        }
    }
    const Bytes relaxation = ReadBytes(examples / "relaxation.cpt");
    // The Fourier run alone carries a record, so the evaluation seeds cover a start with and
    // without one.
    if (!add(example, relaxation, false) || !add(exampleFourier, relaxation, true)) {
        std::cerr << "korvelin-fuzz-seeds: cannot read relaxation.cpt\n";
        return 1;
    }
    // Runs share many texts, and unique drops equal neighbours only, so the sort has to come
    // first. The numbers in the seed names follow the sorted order, so a new text shifts those
    // behind it.
    std::sort(quantities.begin(), quantities.end());
    quantities.erase(std::unique(quantities.begin(), quantities.end()), quantities.end());
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        WriteSeed(out / "fuzz_quantity_text", "text_" + std::to_string(i), quantities[i]);
    }
    // Text tables as other programs export them, each after the byte that chooses the options.
    const struct {
        const char* Name;
        // A char and not a string, because a zero byte given as a C string would be empty and the
        // seed would lose its first byte.
        char Choice;
        std::string Text;
    } tables[] = {
        {"csv_titles", '\x00',
         "Time (ms),Vm (mV),Im (pA)\n0.0,-20.000,100\n"
         "0.1,-20.5,100\n0.2,-21,99\n"},
        {"atf", '\x00',
         "ATF\t1.0\n1\t3\n\"AcquisitionMode=Gap Free\"\n"
         "\"Time (s)\"\t\"Trace #1 (mV)\"\t\"Trace #2 (pA)\"\n"
         "0\t-60.1\t5\n0.0001\t-60.2\t5\n"},
        {"semicolon_decimal_comma", '\x06', "0;-50,5\n0,001;-50,7\n0,002;-50,9\n"},
        {"spaces_split_every", '\x19', "0 -0.05\n0.001 -0.051\n0.002 -0.052\n"},
        {"tabs_units", '\x00', "t_s\tV\n0\t0.01\n1e-3\t0.02\n2e-3\t0.015\n"},
    };
    for (const auto& table : tables) {
        WriteSeed(out / "fuzz_text_table", table.Name, table.Choice + table.Text);
    }
    // Small ABF files cut from real ones, each version once.
    const fs::path abf = fs::path(argv[1]) / "abf";
    // The number after each file is its count of values in one sweep, which decides where the
    // samples are cut.
    const std::pair<std::string, Bytes> abfSeeds[] = {
        {"abf1", ShortAbf1(ReadBytes(abf / "invalidDate-abf1.abf"), 2400)},
        {"abf2", ShortAbf2(ReadBytes(abf / "2018_12_09_pCLAMP11_0001.abf"), 2000)}};
    for (const auto& [name, file] : abfSeeds) {
        AbfFile opened;
        std::string error;
        // A cut file must still open with exactly two sweeps. The refused seeds below start from
        // these images, so what is wrong with them is then just the counts set there.
        if (!opened.Open(file, name, error) || opened.SweepCount() != 2) {
            std::cerr << "korvelin-fuzz-seeds: the " << name << " seed does not read: " << error
                      << "\n";
            return 1;
        }
        WriteSeed(out / "fuzz_abf_file", name, AsText(file));
    }
    // The same headers with counts that the file cannot hold: a sweep table of 2^31 or 2^47
    // entries, 2^31 equal sweeps, a 4 GB strings section, 2^31 samples.
    constexpr std::size_t Sections = 76, Entry = 16, Strings = 9, Data = 10, Synch = 15;
    // Taken by position, so the order of abfSeeds matters: ABF 1 first, then ABF 2.
    const Bytes& abf1 = abfSeeds[0].second;
    const Bytes& abf2 = abfSeeds[1].second;
    // The sweep table count of ABF 2 spans two fields: 0xFFFFFFFF at offset 8 and 0x7FFF at offset
    // 12 together make 2^47 - 1.
    const std::pair<std::string, Bytes> refusedSeeds[] = {
        {"abf1_sweep_table", Announcing(abf1, {{92, 4}, {96, 0x7FFFFFFF}})},
        {"abf1_episodes", Announcing(abf1, {{16, 0x7FFFFFFF}})},
        {"abf1_samples", Announcing(abf1, {{10, 0x7FFFFFFF}})},
        {"abf2_sweep_table", Announcing(abf2, {{Sections + Entry * Synch + 8, 0xFFFFFFFF},
                                               {Sections + Entry * Synch + 12, 0x7FFF}})},
        {"abf2_strings", Announcing(abf2, {{Sections + Entry * Strings + 4, 0xFFFFFFFF}})},
        {"abf2_samples", Announcing(abf2, {{Sections + Entry * Data + 8, 0x7FFFFFFF}})},
    };
    for (const auto& [name, file] : refusedSeeds) {
        AbfFile opened;
        std::string error;
        // The strings seed may open or be refused and is written in both cases; if another one
        // opens, the run stops.
        if (opened.Open(file, name, error) && name != "abf2_strings") {
            std::cerr << "korvelin-fuzz-seeds: the " << name << " seed is not refused\n";
            return 1;
        }
        WriteSeed(out / "fuzz_abf_file", name, AsText(file));
    }
    // Small NWB files of our own writer: a sweep on a grid of times, two with timestamps.
    {
        ExperimentData grid;
        grid.Header = ExperimentHeader::Defaults();
        for (int k = 0; k < 16; ++k) {
            // Sixty-fourths are exact in binary, so neighbouring times differ by exactly the same
            // step; tenths would bring rounding into the grid.
            grid.Samples.push_back({Real::Make(k / 64.0L), Real::Make(-0.05L + 1e-3L * k), {}});
        }
        ExperimentData stamped = grid;
        // Moves the fourth time from 3/64 = 0.046875 to 0.05. It still lies between 0.03125 and
        // 0.0625, so the times keep rising, but the step is no longer even and a start with a
        // fixed step cannot describe them.
        stamped.Samples[3].Time = Real::Make(0.05L);
        const std::pair<std::string, NwbRecordingFile> nwbSeeds[] = {
            {"grid", {{{1, grid}}, "electrode", std::nullopt}},
            {"timestamps", {{{2, stamped}, {1, grid}}, "IN 0", std::nullopt}}};
        for (const auto& [name, file] : nwbSeeds) {
            Bytes image;
            std::string error;
            if (!MakeNwbImage(file, image, error)) {
                std::cerr << "korvelin-fuzz-seeds: the " << name << " seed: " << error << "\n";
                return 1;
            }
            WriteSeed(out / "fuzz_nwb_file", name, AsText(image));
        }
    }
    // Results tables as --recompute reads them, with quoted cells and an options line.
    const std::vector<std::string> header = {"file", "status", "average_text", "options"};
    // The cells match the header by position, so both lists need the same length. The average text
    // is split after \xB1 because a hex escape takes in all hex digits that follow, and the 1 of
    // 1.92 would become part of it.
    const std::vector<std::string> row = {
        "rec/a b.cpt", "note: \"x\", y",
        "-26.15\xC2\xB1"
        "1.92 mV",
        "--resistance '1 G' --time-range 0 'it'\\''s' --evaluate 1150 --average 1400 2900"};
    for (const TableFormat format : {TableFormat::Csv, TableFormat::Tsv}) {
        const bool csv = format == TableFormat::Csv;
        // The leading byte is the target's format choice, even for CSV and odd for TSV. It is
        // built with a count of one, so that the zero byte is kept.
        WriteSeed(out / "fuzz_results_table", csv ? "results_csv" : "results_tsv",
                  std::string(1, csv ? '\x00' : '\x01') + TableRow(format, header) +
                      TableRow(format, row));
    }
    return 0;
}
