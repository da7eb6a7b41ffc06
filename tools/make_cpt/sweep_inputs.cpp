// korvelin-make-cpt: the sweeps of an ABF recording and of a multi-sweep ATF.
#include "sweep_inputs.h"

#include <cctype>
#include <charconv>
#include <iterator>
#include <map>
#include <sstream>

#include "document/document.h"
#include "files/abf/abf_recording.h"
#include "nwb_files.h"
#include "table_reader.h"

namespace korvelin::makecpt {
namespace {

// Turns an ABF recording, or an ATF with one column per trace, into output files held in memory,
// one for each chosen sweep. Both entry points check the request first, then add sweep after sweep
// to a local Conversion. That result is moved to the caller only after the last sweep succeeds, so
// a failure halfway leaves the caller's Conversion as it was. ABF sweeps are counted from 0 here
// and shown from 1, whereas ATF traces keep the number in their column title. For NWB output, the
// stimulus of an ABF sweep is attached right after its recording has been added.
std::string OutputOf(const Options& options, std::size_t sweep, std::size_t count) {
    return options.Sweep.All ? SweepPath(options.Output, sweep + 1, count) : options.Output;
}

// A recording of evenly spaced samples from the start of a sweep, as the text reader would
// have read it.
Recording SweepRecording(AbfSweepSamples&& samples) {
    Recording r;
    r.Samples = std::move(samples.Samples);
    r.Rows = samples.Total;
    r.FirstTime = 0;
    // The first sample lies at time 0, so the last of n lies n - 1 periods later: 1000 samples
    // with a period of 0.1 end at 99.9, not 100. Total and Period are those of the sweep before
    // thinning by Columns.Every.
    r.LastTime = static_cast<Extended>(samples.Total - 1) * samples.Period;
    r.ShortestStep = r.LongestStep = samples.Period;
    r.PotentialUnitSource = UnitSource::Option; // the file gives the unit; nothing to guess
    return r;
}

// The sweeps whose protocol gives no command current, with why for the first of them.
struct MissingStimuli {
    std::vector<std::size_t> Sweeps; // from 0
    std::string FirstWhy;
};

// The command current of the sweep just added, for an NWB output.
void AddAbfStimulus(const Options& options, AbfFile& file, std::size_t sweep, std::size_t channel,
                    Conversion& made, MissingStimuli& missing) {
    AbfProtocolStimulus stimulus = ReadAbfStimulus(file, sweep, channel, options.Columns.Every);
    // A sweep without a command current is no error: its file stays without a stimulus and the
    // conversion goes on. Only the first reason is kept, for the note at the end.
    if (stimulus.Amperes.empty()) {
        if (missing.Sweeps.empty()) {
            missing.FirstWhy = std::move(stimulus.Why);
        }
        missing.Sweeps.push_back(sweep);
        return;
    }
    const std::string& protocol = file.Layout().ProtocolName;
    // The stimulus goes to the file added last, so AddAbfSweep must have succeeded for this same
    // sweep just before.
    made.Files.back().Stimulus =
        NwbStimulus{std::move(stimulus.Amperes),
                    protocol.empty() ? "the epoch table of the recording's protocol"
                                     : "the epoch table of the protocol " + protocol};
}

// "no stimulus series, as the protocol does not state the command current: ..." once per file.
std::string MissingStimuliNote(const MissingStimuli& missing, std::size_t chosen) {
    if (missing.Sweeps.empty()) {
        return {};
    }
    // With 3 of 10 chosen sweeps missing, the first at index 4, the longer text below says "3 of
    // the 10 sweeps" and gives the reason for sweep 5.
    if (missing.Sweeps.size() == chosen) {
        return "no stimulus series, as the protocol does not state the command current: " +
               missing.FirstWhy;
    }
    return "no stimulus series for " + std::to_string(missing.Sweeps.size()) + " of the " +
           std::to_string(chosen) +
           " sweeps, as the protocol does not state their command current; for sweep " +
           std::to_string(missing.Sweeps.front() + 1) + ": " + missing.FirstWhy;
}

bool AddAbfSweep(const Options& options, AbfFile& file, std::size_t sweep, std::size_t channel,
                 const std::string& name, Conversion& made, std::string& error) {
    const auto total = static_cast<std::size_t>(file.Layout().SweepSamples(sweep));
    const auto every = static_cast<std::size_t>(options.Columns.Every);
    RecordingOutput output;
    output.Output = OutputOf(options, sweep, file.SweepCount());
    output.Subject = "sweep " + std::to_string(sweep + 1);
    // The number of samples kept is rounded up: 10 samples with every 4th kept make (10 + 3) / 4 =
    // 3. Checking here refuses a sweep that is too long before its samples are read.
    if (error = TooLong(options, output, (total + every - 1) / every, total); !error.empty()) {
        error = name + ": " + error;
        return false;
    }
    AbfSweepSamples samples;
    if (!ReadAbfSweepSamples(file, sweep, channel, options.Columns.Every,
                             std::numeric_limits<std::size_t>::max(), samples, error)) {
        error = name + ": " + error;
        return false;
    }
    // The output period grows with the thinning: 0.1 with every 5th sample gives 0.5. It must be
    // taken before `samples` is moved away below.
    output.Period = Real::FromExtended(samples.Period * static_cast<Extended>(every));
    output.Lines = AbfDescriptionLines(file.Layout(), name, sweep, channel);
    if (!AddRecording(options, SweepRecording(std::move(samples)), output, made, error)) {
        error = name + ": " + error;
        return false;
    }
    return true;
}

// "Trace #12 (mV)" gives 12.
std::optional<std::size_t> TraceNumber(const std::string& title) {
    constexpr std::string_view head = "trace #";
    if (title.size() <= head.size()) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < head.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(title[k])) != head[k]) {
            return std::nullopt;
        }
    }
    std::size_t number = 0;
    const char* first = title.data() + head.size();
    const auto [end, ec] = std::from_chars(first, title.data() + title.size(), number);
    if (ec != std::errc{} || end == first || number == 0) {
        return std::nullopt;
    }
    return number;
}

} // namespace

bool ConvertAbf(const Options& options, Conversion& conversion, std::string& error) {
    const std::string name = std::filesystem::path(options.Input).filename().string();
    if (options.Columns.TimeUnit || options.Columns.PotentialUnit) {
        error = name + ": an ABF file gives its own units; --time-unit and --potential-unit "
                       "are for text tables";
        return false;
    }
    AbfFile file;
    std::size_t channel = 0;
    std::vector<std::size_t> sweeps;
    // The order matters: the channel and the sweeps are chosen from the layout, which is there
    // only once the file is open.
    if (!file.Open(options.Input, error) ||
        !ChooseAbfChannel(file.Layout(), options.Channel, name, channel, error) ||
        !ChooseAbfSweeps(file.Layout(), options.Sweep, name, sweeps, error)) {
        return false;
    }
    if (WritesNwb(options)) {
        const auto every = static_cast<std::uint64_t>(options.Columns.Every);
        std::uint64_t values = 0; // each one float64 in the NWB file
        for (const std::size_t sweep : sweeps) {
            // Each sweep is rounded up by itself, as in AddAbfSweep: two sweeps of 1001 samples
            // with every 10th kept give 101 + 101 = 202 values, or 1616 bytes. The sum is checked
            // before any sweep is read.
            values += (file.Layout().SweepSamples(sweep) + every - 1) / every;
        }
        if (error = NwbTooLarge(options, values * sizeof(double)); !error.empty()) {
            return false;
        }
    }
    Conversion made;
    MissingStimuli missing;
    // Only an NWB file holds the stimulus.
    const bool stimuli = WritesNwb(options);
    made.Channel = AbfChannelName(file.Layout(), channel);
    for (const std::size_t sweep : sweeps) {
        if (!AddAbfSweep(options, file, sweep, channel, name, made, error)) {
            return false;
        }
        if (stimuli) {
            AddAbfStimulus(options, file, sweep, channel, made, missing);
        }
    }
    AddNote(MissingStimuliNote(missing, sweeps.size()), made);
    conversion = std::move(made);
    return true;
}

bool ConvertAtfSweeps(const Options& options, std::istream& in, Conversion& conversion,
                      std::string& error) {
    // The whole text is kept because one pass finds the titles and each chosen trace then needs a
    // pass of its own from the start.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::istringstream head(text);
    TableReader table(head);
    if (!table.Start(error)) {
        return false;
    }
    // The map's order makes the traces come out by rising number, wherever their columns stand.
    std::map<std::size_t, int> columns; // trace number to its column, from 1
    for (std::size_t k = 0; k < table.Titles().size(); ++k) {
        if (const auto number = TraceNumber(table.Titles()[k]); number && table.IsAtf()) {
            // If two titles carry the same number, emplace keeps the column further left.
            columns.emplace(*number, static_cast<int>(k + 1));
        }
    }
    if (columns.empty()) {
        error = "--sweep: the input has no columns \"Trace #1\", \"Trace #2\" ... of an ATF to "
                "choose from";
        return false;
    }
    if (!options.Sweep.All && !columns.contains(options.Sweep.Number)) {
        error = "--sweep: the input has no column \"Trace #" +
                std::to_string(options.Sweep.Number) + "\"";
        return false;
    }
    // The traces that --sweep leaves are left on purpose; any other column is noted.
    std::vector<int> used{options.Columns.TimeColumn};
    for (const auto& entry : columns) {
        used.push_back(entry.second);
    }
    Conversion made;
    for (const auto& [number, column] : columns) {
        if (!options.Sweep.All && number != options.Sweep.Number) {
            continue;
        }
        ColumnSetup setup = options.Columns;
        setup.PotentialColumn = column;
        setup.Keep = KeptSamples(options);
        std::istringstream rows(text);
        Recording r;
        RecordingOutput output;
        // The path gets the highest trace number rather than the count of traces, since numbers
        // may have gaps: traces 1, 2 and 12 pass 12, not 3.
        output.Output = options.Sweep.All
                            ? SweepPath(options.Output, number, columns.rbegin()->first)
                            : options.Output;
        output.Subject = "sweep " + std::to_string(number);
        if (!ReadRecording(rows, setup, r, error) ||
            !AddRecording(options, r, output, made, error)) {
            return false;
        }
        if (made.Notes.empty()) {
            AddNote(UnusedColumnsNote(r, used), made);
        }
    }
    conversion = std::move(made);
    return true;
}

} // namespace korvelin::makecpt
