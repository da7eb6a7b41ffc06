// korvelin-make-cpt: the length limit, --every and --split, the period, the ranges and the
// warnings of a whole recording.
#include "convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <span>

#include "document/document.h"
#include "files/abf/abf_recording.h"
#include "files/cpt/experiment_file.h"
#include "files/nwb/nwb_reader.h"
#include "files/recording_checks.h"
#include "numeric/shortest_text.h"
#include "output/output_transaction.h"
#include "units/readable_range.h"

namespace korvelin::makecpt {
namespace {

// Turns a recording held in memory into the files to write, and refuses one that does not fit.
// Convert reads a text table with the cap from KeptSamples and hands it to AddRecording, which
// checks the length, settles period, ranges and header lines, collects warnings and makes one file
// or the parts of --split. The results gather in a Conversion, which WriteConversion later writes
// in one transaction. Rows counts the whole input while Samples may stop at the cap, so the length
// check has to come before the samples are used.
constexpr auto Limit = static_cast<std::size_t>(MaxSamples);

// The last two digits decide first: 11, 12 and 13 take "th" although they end in 1, 2 and 3. So 21
// gives "21st", but 111 gives "111th", since 111 % 100 is 11.
std::string Ordinal(std::size_t k) {
    const std::size_t tens = k % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        suffix = k % 10 == 1 ? "st" : k % 10 == 2 ? "nd" : k % 10 == 3 ? "rd" : "th";
    }
    return std::to_string(k) + suffix;
}

// "SUBJECT has ROWS samples[, of which --every K keeps KEPT], more than the LIMIT HOLDER".
std::string MoreThan(const Options& options, const RecordingOutput& output, std::size_t kept,
                     std::size_t rows, std::size_t limit, std::string_view holder) {
    std::string message = output.Subject + " has " + std::to_string(rows) + " samples";
    if (options.Columns.Every > 1) {
        message += ", of which --every " + std::to_string(options.Columns.Every) + " keeps " +
                   std::to_string(kept);
    }
    return message + ", more than the " + std::to_string(limit) + " " + std::string(holder);
}

// "--every K to keep every K-th sample at K times the period", the least K that fits `limit`.
std::string EveryAdvice(std::size_t rows, std::size_t limit) {
    // Division rounded up: 40000 rows at a limit of 16379 give 56378 / 16379 = 3, which keeps
    // 13334 samples, where 2 would still keep 20000. It starts from the rows of the input, not
    // from the samples kept, so the advice replaces an --every already given instead of
    // multiplying it.
    const std::size_t every = (rows + limit - 1) / limit;
    return "--every " + std::to_string(every) + " to keep every " + Ordinal(every) + " sample at " +
           std::to_string(every) + " times the period";
}

} // namespace

std::string TooLong(const Options& options, const RecordingOutput& output, std::size_t kept,
                    std::size_t rows) {
    if (WritesNwb(options)) {
        if (kept <= MaxNwbSeriesSamples) {
            return {};
        }
        return MoreThan(options, output, kept, rows, MaxNwbSeriesSamples,
                        "that korvelin reads of one NWB series") +
               "; give " + EveryAdvice(rows, MaxNwbSeriesSamples);
    }
    // With --split no length is refused here, because AddRecording cuts the samples into parts of
    // at most Limit.
    if (kept <= Limit || options.Split) {
        return {};
    }
    return MoreThan(options, output, kept, rows, Limit, "an experiment data file holds") +
           "; give --split to write " + PartPath(output.Output, 1, 2) + ", " +
           PartPath(output.Output, 2, 2) + " ... of at most " + std::to_string(Limit) +
           " samples each, or " + EveryAdvice(rows, Limit);
}

// The cap has to match the limits in TooLong. A recording that passes there then has all its kept
// samples in memory, and one that was cut short at the cap is refused by its row count before a
// file is made from it.
std::size_t KeptSamples(const Options& options) {
    if (WritesNwb(options)) {
        return MaxNwbSeriesSamples;
    }
    return options.Split ? std::numeric_limits<std::size_t>::max() : Limit;
}

namespace {

// The period of the file: the command line's, else the input's own, else the mean step of all
// times; times K.
bool Period(const Options& options, const Recording& r, const RecordingOutput& output, Real& period,
            std::string& error) {
    // The input's own period already includes the factor K, so it is returned as it is;
    // multiplying it again would count --every twice.
    if (output.Period && !options.PeriodGiven) {
        period = *output.Period;
        return true;
    }
    const auto every = static_cast<Extended>(options.Columns.Every);
    // Starts from the header's period, which is the one typed with --period or else the default.
    // It stays in force for a single row or for equal times, where no step can be derived.
    Extended value = options.Header.SamplingPeriod * every;
    if (!options.PeriodGiven && r.Rows >= 2 && r.LastTime > r.FirstTime) {
        // N rows have N - 1 steps: 3001 rows from 0 to 3 s give 3 / 3000 = 0.001 s, and --every 10
        // makes that 0.01 s.
        value = RoundedStep((r.LastTime - r.FirstTime) / static_cast<Extended>(r.Rows - 1) * every);
    }
    const auto made = Real::FromExtended(value);
    if (!made) {
        error = "the period times " + std::to_string(options.Columns.Every) +
                " is beyond the range of the file's numbers";
        return false;
    }
    period = *made;
    return true;
}

// ", times K for --every: P s" after the mean step, where --every multiplies it.
std::string TimesEvery(int every, Real period) {
    if (every == 1) {
        return {};
    }
    return ", times " + std::to_string(every) + " for --every: " + StepText(Extended(period)) +
           " s";
}

void Warn(const Options& options, const Recording& r, Real period, Conversion& conversion) {
    // Cells read as volts are most likely millivolts, cells read as millivolts microvolts.
    const bool micro = r.PotentialUnit.Exponent < 0;
    // A unit typed on the command line is taken at its word. Otherwise more than half of all rows
    // must exceed the threshold: 501 of 1000 warn, 500 do not.
    if (r.PotentialUnitSource != UnitSource::Option && 2 * r.AboveTenVolts > r.Rows) {
        conversion.Warnings.push_back(
            "most potentials exceed 10 V in magnitude, read as " +
            std::string(r.PotentialUnit.Name) +
            (r.PotentialUnitSource == UnitSource::Title ? " as the column title says" : "") +
            (micro ? "; if they are microvolts, give --potential-unit uV"
                   : "; if they are millivolts, give --potential-unit mV"));
    }
    // These two cases exclude each other: equal times leave the default period in place, while
    // times that do differ can still have a step so small that it becomes 0 as a Real.
    if (!options.PeriodGiven && r.Rows >= 2 && r.LastTime == r.FirstTime) {
        conversion.Warnings.push_back("all times are equal (" + StepText(r.FirstTime) +
                                      " s); the period is " + StepText(Extended(period)) +
                                      " s; give --period");
    } else if (!options.PeriodGiven && r.Rows >= 2 && Extended(period) == 0) {
        conversion.Warnings.push_back(
            "the step of the times, " +
            StepText((r.LastTime - r.FirstTime) / static_cast<Extended>(r.Rows - 1)) +
            " s, is below the smallest period the file holds: the period is 0; give --period");
    }
    // Two rows have a single step and nothing to compare it with, hence at least three.
    if (!options.PeriodGiven && r.Rows >= 3) {
        const Extended mean = (r.LastTime - r.FirstTime) / static_cast<Extended>(r.Rows - 1);
        // The spread allowed is 1 % of the mean: at a mean of 0.001 s, steps from 0.00099 to
        // 0.00101 s differ by 0.00002 s and warn. Equal times give 0 > 0 and stay silent, as they
        // have their own warning above.
        if (r.LongestStep - r.ShortestStep > mean / 100) {
            conversion.Warnings.push_back(
                "the times are not evenly spaced (steps from " + StepText(r.ShortestStep) + " to " +
                StepText(r.LongestStep) + " s); the period is their mean, " + StepText(mean) +
                " s" + TimesEvery(options.Columns.Every, period));
        }
    }
}

// The header comes by value, so the time range set for one part does not reach the next.
OutputFile MakeFile(const Options& options, std::span<const Sample> part, ExperimentHeader header,
                    std::string path) {
    if (!options.TimeRangeGiven) {
        SetReadableTimeRange(part, header);
    }
    OutputFile file =
        RecordingFile(options, {std::vector<Sample>(part.begin(), part.end()), header}, path);
    // The parts of a split recording give the times of their samples: their axis ranges,
    // rounded outward, would read as parts that overlap.
    const std::string time =
        options.Split && !part.empty()
            ? "times " + ShortestText(part.front().Time) + " to " + ShortestText(part.back().Time) +
                  " s"
            : "time " + header.TimeRangeText.Min.Str() + " to " + header.TimeRangeText.Max.Str();
    // An empty part has no first or last sample, so its summary falls back on the range texts of
    // the header.
    file.Summary = path + ": " + std::to_string(part.size()) +
                   (part.size() == 1 ? " sample, " : " samples, ") + time + ", potential " +
                   header.PotentialRangeText.Min.Str() + " to " +
                   header.PotentialRangeText.Max.Str() + ", period " +
                   ShortestText(header.SamplingPeriod) + " s";
    return file;
}

} // namespace

// The length limit, the cap on reading and the content of the file all ask this one function, so
// they agree on the format.
bool WritesNwb(const Options& options) {
    return HasNwbExtension(options.Output) && !options.Split;
}

OutputFile RecordingFile(const Options& options, ExperimentData data, std::string path) {
    OutputFile file;
    if (WritesNwb(options)) {
        // Bytes stays empty here, and WriteConversion looks at Bytes alone, so the recording must
        // be turned into bytes before the writing.
        file.Data = std::move(data);
    } else {
        file.Bytes = EncodeExperimentFile(data.Samples, data.Header);
    }
    // Compared before the move below, which leaves `path` without its text.
    file.Named = path == options.Output ? NamedBy::User : NamedBy::Program;
    file.Path = std::move(path);
    return file;
}

std::string PartPath(const std::string& output, std::size_t index, std::size_t count) {
    const std::filesystem::path path(output);
    const std::string extension = path.extension().string();
    std::size_t width = 2;
    // Adds a digit for each power of ten from 100 on: 99 parts keep two digits, 100 get three,
    // 1000 get four. The width comes from the count, so part 7 of 120 is "007" and the names sort
    // in order.
    for (std::size_t n = count; n >= 100; n /= 10) {
        ++width;
    }
    std::string number = std::to_string(index);
    // The sizes are unsigned, so an index longer than the width must not be subtracted; it gets no
    // zeros instead.
    number.insert(0, width > number.size() ? width - number.size() : 0, '0');
    return output.substr(0, output.size() - extension.size()) + "-" + number + extension;
}

std::string SweepPath(const std::string& output, std::size_t number, std::size_t count) {
    const std::string part = PartPath(output, number, count); // "out-01.cpt"
    // The place of the dash PartPath inserted, computed instead of searched for, since the name
    // may hold dashes of its own. For "out.cpt" it is 7 - 4 = 3, and the "s" goes in after it.
    const std::size_t dash =
        output.size() - std::filesystem::path(output).extension().string().size();
    return part.substr(0, dash + 1) + "s" + part.substr(dash + 1);
}

bool AddRecording(const Options& options, const Recording& r, const RecordingOutput& output,
                  Conversion& conversion, std::string& error) {
    const auto every = static_cast<std::size_t>(options.Columns.Every);
    // Rounded up because the first row is always kept: of 10 rows, --every 3 keeps rows 1, 4, 7
    // and 10, and (10 + 2) / 3 is 4. Every must be at least 1, as it divides here.
    const std::size_t kept = (r.Rows + every - 1) / every;
    if (error = TooLong(options, output, kept, r.Rows); !error.empty()) {
        return false;
    }
    ExperimentHeader header = options.Header;
    if (!Period(options, r, output, header.SamplingPeriod, error)) {
        return false;
    }
    // Taken from all samples before they are divided, so the parts of --split share one potential
    // axis.
    if (!options.PotentialRangeGiven) {
        SetReadablePotentialRange(r.Samples, header);
    }
    for (const auto& [line, text] : output.Lines) {
        if (!options.LinesGiven[static_cast<std::size_t>(line)]) {
            SetHeaderLine(header, line, text);
        }
    }
    // Both refusals lie above this point, so a failed call leaves `conversion` as it was.
    Warn(options, r, header.SamplingPeriod, conversion);
    const std::span<const Sample> samples(r.Samples);
    if (!options.Split) {
        conversion.Files.push_back(MakeFile(options, samples, header, output.Output));
        return true;
    }
    // 40000 samples make 3 parts of 16379, 16379 and 7242. The lower bound of 1 still writes a
    // file when there are no samples.
    const std::size_t parts = std::max<std::size_t>(1, (samples.size() + Limit - 1) / Limit);
    for (std::size_t k = 0; k < parts; ++k) {
        const std::size_t from = k * Limit;
        const auto part = samples.subspan(from, std::min(Limit, samples.size() - from));
        conversion.Files.push_back(
            MakeFile(options, part, header, PartPath(output.Output, k + 1, parts)));
    }
    return true;
}

bool Convert(const Options& options, std::istream& in, Conversion& conversion, std::string& error) {
    ColumnSetup setup = options.Columns;
    setup.Keep = KeptSamples(options);
    Recording r;
    if (!ReadRecording(in, setup, r, error)) {
        return false;
    }
    if (r.Rows == 0) {
        error = r.Titles.empty() ? "no samples: the input holds no row of data"
                                 : "no samples: the input holds a row of column titles alone";
        return false;
    }
    // Collected in a local object and moved out only after success, so the caller's conversion
    // stays untouched on failure.
    Conversion made;
    RecordingOutput output;
    output.Output = options.Output;
    if (!AddRecording(options, r, output, made, error)) {
        return false;
    }
    AddNote(UnusedColumnsNote(r, {setup.TimeColumn, setup.PotentialColumn}), made);
    conversion = std::move(made);
    return true;
}

void AddNote(std::string note, Conversion& conversion) {
    if (!note.empty()) {
        conversion.Notes.push_back(std::move(note));
    }
}

bool WriteConversion(const Conversion& conversion, std::string& error) {
    OutputTransaction outputs;
    for (const OutputFile& file : conversion.Files) {
        const std::string_view bytes(reinterpret_cast<const char*>(file.Bytes.data()),
                                     file.Bytes.size());
        if (!outputs.Add(file.Path, bytes, error, file.Named)) {
            return false;
        }
    }
    // The removals join the same transaction as the files, so a failure before Commit returns
    // without committing either.
    for (const std::string& path : conversion.Removed) {
        if (!outputs.AddRemoval(path, error)) {
            return false;
        }
    }
    return outputs.Commit(error);
}

} // namespace korvelin::makecpt
