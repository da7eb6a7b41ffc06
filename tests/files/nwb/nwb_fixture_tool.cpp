// Writes every kind of NWB file the program makes, with what each holds as JSON, and prints
// what our reader makes of NWB files, so that nwb_oracle_check.py can hold both against the
// reference NWB libraries.
//   nwb_fixture_tool write DIR FIXTURES   DIR/NAME.nwb ... and DIR/expected.json
//   nwb_fixture_tool dump FILE ...        one JSON object per file
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "files/abf/abf_recording.h"
#include "files/nwb/nwb_reader.h"
#include "files/nwb/nwb_writer.h"

using namespace korvelin;
namespace fs = std::filesystem;

namespace {

// Builds recordings from a .cpt file, from computed samples and from ABF files, and passes them to
// Write, which makes the NWB image, stores it and adds its content to the expected JSON under the
// same file name. Expected takes that JSON from the recording in memory, not from the image, so a
// fault of the writer cannot hide in it. Dump goes the other way and describes what ReadNwbFile
// returns. Both use SeriesJson, which keeps their keys alike.
nlohmann::json SeriesJson(const std::string& name, std::uint64_t sweep,
                          const std::vector<double>& times, const std::vector<double>& values,
                          double current) {
    return {{"name", name},
            {"sweep_number", sweep},
            {"times", times},
            {"values", values},
            {"bias_current", current}};
}

nlohmann::json Expected(const NwbRecordingFile& file) {
    nlohmann::json series = nlohmann::json::array();
    for (const NwbSweep& sweep : file.Sweeps) {
        std::vector<double> times, values;
        for (const Sample& s : sweep.Data.Samples) {
            times.push_back(static_cast<double>(Extended(s.Time)));
            values.push_back(static_cast<double>(Extended(s.Potential)));
        }
        Real amperes;
        // The result needs no check here: Write calls Expected after MakeNwbImage has accepted the
        // file, and that refuses a sweep whose text is not a current. "-50 pA" gives about -5e-11.
        ParseCurrent(sweep.Data.Header.CurrentText.View(), amperes);
        series.push_back(SeriesJson(NwbSeriesName(sweep.SweepNumber), sweep.SweepNumber, times,
                                    values, static_cast<double>(Extended(amperes))));
        // The key is added to the series just pushed, and left out where there is no stimulus, so
        // its absence is itself part of what is expected.
        if (sweep.Stimulus) {
            series.back()["stimulus"] = sweep.Stimulus->Amperes;
        }
    }
    nlohmann::json out{{"series", series}, {"electrode", file.Electrode}};
    if (file.Evaluation) {
        out["conductance"] = file.Evaluation->Conductance;
        // A JSON object of this library sorts its keys by name, so the order of the result columns
        // is not part of expected.json.
        nlohmann::json row = nlohmann::json::object();
        for (const auto& [column, cell] : file.Evaluation->Row) {
            row[column] = cell;
        }
        out["row"] = row;
        out["settings_record"] = file.Evaluation->SettingsRecord;
    }
    return out;
}

NwbSweep SweepOf(std::uint32_t number, std::vector<Sample> samples, std::string_view current) {
    NwbSweep sweep;
    sweep.SweepNumber = number;
    sweep.Data.Samples = std::move(samples);
    sweep.Data.Header = ExperimentHeader::Defaults();
    sweep.Data.Header.CurrentText.Set(current);
    sweep.Data.Header.HeaderLines[0].Set("2024-03-05");
    sweep.Data.Header.HeaderLines[1].Set("14:30:07");
    sweep.Data.Header.HeaderLines[2].Set("cell 4, \xB1 5 mV");
    return sweep;
}

// Times k / 1024 s: an exact grid, stored as starting_time and rate.
NwbRecordingFile RegularGrid() {
    std::vector<Sample> samples;
    for (int k = 0; k < 2000; ++k) {
        // Dividing by a power of two is exact in binary, so the steps between the times are all
        // equal. The potential repeats every 37 samples, from -0.05 V up to -0.04964 V.
        samples.push_back({Real::Make(k / 1024.0L), Real::Make(-0.05L + 1e-5L * (k % 37)), {}});
    }
    NwbRecordingFile file;
    file.Sweeps.push_back(SweepOf(1, samples, "-50 pA"));
    return file;
}

// Sweeps 4 to 6 of a current-clamp recording whose protocol steps the current: 4 and 5 with
// the stimulus it gives, 6 without (its recorded command current disagrees).
bool StimulatedSweeps(const fs::path& fixtures, NwbRecordingFile& file) {
    const fs::path steps = fixtures / "abf" / "2020_03_02_0000.abf";
    AbfFile abf;
    std::string error;
    if (!abf.Open(steps, error)) {
        std::cerr << error << "\n";
        return false;
    }
    // The ABF calls count sweeps from 0 while the NWB file counts from 1, so 3, 4 and 5 are stored
    // as 4, 5 and 6.
    for (std::uint32_t sweep = 3; sweep < 6; ++sweep) {
        ExperimentData data;
        std::string channel;
        if (!ReadAbfExperimentData(steps, {"", sweep, 2}, data, channel, error)) {
            std::cerr << error << "\n";
            return false;
        }
        data.Header.CurrentText.Set("-50 pA");
        file.Electrode = channel;
        file.Sweeps.push_back({sweep + 1, std::move(data)});
        // The closing 2 has to match the 2 given to ReadAbfExperimentData above. With different
        // steps the stimulus and the samples would differ in number, which MakeNwbImage refuses.
        AbfProtocolStimulus stimulus = ReadAbfStimulus(abf, sweep, 0, 2);
        // Empty amperes mean that no stimulus could be given for the sweep; the optional is then
        // left unset instead of holding an empty list.
        if (!stimulus.Amperes.empty()) {
            file.Sweeps.back().Stimulus = NwbStimulus{std::move(stimulus.Amperes), "steps"};
        }
    }
    // The loop has pushed exactly three sweeps, so the indices are valid. The check makes the run
    // fail if the recording no longer shows both situations, a sweep with a stimulus and one
    // without.
    return file.Sweeps[0].Stimulus && file.Sweeps[1].Stimulus && !file.Sweeps[2].Stimulus;
}

// The first `count` sweeps of an ABF file at --every `every`, as korvelin reads them.
bool AbfSweeps(const fs::path& path, std::uint32_t count, int every, NwbRecordingFile& file) {
    for (std::uint32_t sweep = 0; sweep < count; ++sweep) {
        ExperimentData data;
        std::string channel, error;
        if (!ReadAbfExperimentData(path, {"", sweep, every}, data, channel, error)) {
            std::cerr << error << "\n";
            return false;
        }
        // Set after the read, which fills data, so that the series has a known current that
        // ParseCurrent accepts.
        data.Header.CurrentText.Set("-50 pA");
        // The electrode belongs to the file, not to a sweep: each round overwrites it, and the
        // channel of the last sweep stays.
        file.Electrode = channel;
        file.Sweeps.push_back({sweep + 1, std::move(data)});
    }
    return true;
}

bool Write(const fs::path& dir, const std::string& name, const NwbRecordingFile& file,
           nlohmann::json& expected) {
    std::vector<std::uint8_t> image;
    std::string error;
    // The image is complete before a file is opened, so a refused recording leaves neither a .nwb
    // file nor an entry in the expected JSON.
    if (!MakeNwbImage(file, image, error)) {
        std::cerr << name << ": " << error << "\n";
        return false;
    }
    std::ofstream(dir / (name + ".nwb"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    expected[name + ".nwb"] = Expected(file);
    return true;
}

int WriteAll(const fs::path& dir, const fs::path& fixtures) {
    nlohmann::json expected = nlohmann::json::object();
    ExperimentData relaxation;
    // The path climbs two levels, so FIXTURES has to lie two directories below the one that holds
    // examples.
    if (ReadExperimentData(fixtures / ".." / ".." / "examples" / "relaxation.cpt", relaxation) !=
        ReadResult::Ok) {
        std::cerr << "cannot read the example recording\n";
        return 1;
    }
    NwbRecordingFile cpt;
    cpt.Sweeps.push_back({1, relaxation});
    // Copied before the evaluation is attached, so that the same recording is written once without
    // and once with it.
    NwbRecordingFile evaluated = cpt;
    NwbEvaluation evaluation;
    for (std::size_t k = 0; k < relaxation.Samples.size(); ++k) {
        // There is one value for each sample, as the writer refuses a curve of another length.
        // Samples before 1150 get 0; sample 1150 gets 4.2e-8 + 1.15e-9 = 4.315e-8.
        evaluation.Conductance.push_back(k < 1150 ? 0.0 : 4.2e-8 + 1e-12 * static_cast<double>(k));
    }
    evaluation.Row = {{"file", "relaxation.cpt"},
                      {"status", "ok"},
                      {"conductance_mean_s", "4.21579863905e-08"},
                      {"options", "--evaluate 1150 --average 1400 2900"}};
    evaluation.SettingsRecord.resize(1054);
    for (std::size_t i = 0; i < evaluation.SettingsRecord.size(); ++i) {
        // The cast keeps the low eight bits, so the pattern wraps: i = 36 gives 252 and i = 37
        // gives 259 - 256 = 3.
        evaluation.SettingsRecord[i] = static_cast<std::uint8_t>(i * 7);
    }
    evaluated.Evaluation = evaluation;
    NwbRecordingFile abf;
    NwbRecordingFile stimulated;
    NwbRecordingFile longSweeps; // 20000 samples each, more than an experiment data file holds
    // The && chain runs from left to right and stops at the first failure. Each recording read
    // from ABF must be filled before the Write that takes it, so the order of the terms matters.
    const bool ok =
        Write(dir, "recording", cpt, expected) && Write(dir, "evaluated", evaluated, expected) &&
        Write(dir, "regular", RegularGrid(), expected) &&
        AbfSweeps(fixtures / "abf" / "171116sh_0016.abf", 3, 2, abf) &&
        Write(dir, "abf_sweeps", abf, expected) && StimulatedSweeps(fixtures, stimulated) &&
        Write(dir, "abf_stimulus", stimulated, expected) &&
        AbfSweeps(fixtures / "abf" / "17o05027_ic_ramp.abf", 2, 1, longSweeps) &&
        Write(dir, "abf_long", longSweeps, expected);
    // Written after a failure too, with the entries of the files made until then; the exit code
    // tells whether the set is complete.
    std::ofstream(dir / "expected.json") << expected.dump(1);
    return ok ? 0 : 1;
}

nlohmann::json Dump(const fs::path& path) {
    NwbContents contents;
    std::string error;
    if (!ReadNwbFile(path, contents, error)) {
        return {{"error", path.filename().string() + " " + error}};
    }
    nlohmann::json series = nlohmann::json::array();
    for (const NwbSeries& s : contents.Series) {
        // A series without a sweep number is shown as 0. A missing current becomes NAN, which the
        // JSON library prints as null, so it cannot be taken for a current of 0.
        auto json = SeriesJson(s.Name, s.SweepNumber.value_or(0), s.Times, s.Potentials,
                               s.BiasCurrent.value_or(NAN));
        json["electrode"] = s.Electrode;
        series.push_back(json);
    }
    return {{"series", series}};
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "write") {
        return WriteAll(args[1], args[2]);
    }
    // A file that cannot be read gives an object with an "error" key and the next file follows, so
    // the exit code is 0 even then.
    if (args.size() >= 2 && args[0] == "dump") {
        for (std::size_t i = 1; i < args.size(); ++i) {
            std::cout << Dump(args[i]).dump() << "\n";
        }
        return 0;
    }
    std::cerr << "usage: nwb_fixture_tool write DIR FIXTURES | dump FILE ...\n";
    return 2;
}
