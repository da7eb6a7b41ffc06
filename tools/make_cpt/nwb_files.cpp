// korvelin-make-cpt and NWB files.
#include "nwb_files.h"

#include <filesystem>

#include "files/nwb/nwb_reader.h"
#include "files/nwb/nwb_writer.h"
#include "files/recording_checks.h"
#include "units/units.h"

namespace korvelin::makecpt {
namespace {

// Turns NWB files and experiment data files into the outputs of a conversion, and gathers a
// conversion's recordings into one NWB image. The two Convert functions read an input, let the
// command line's current replace the file's own, hand each recording to RecordingFile, and replace
// `conversion` only once everything has succeeded. ConversionToNwb works on a conversion already
// filled: it moves the recordings out, builds the image in memory and leaves that as the single
// output file. Failures return false with the message in `error`.
std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

// The loop visits all series and skips those not chosen, so i keeps counting places in the file:
// --sweep 3 takes i = 2.
bool ConvertNwb(const Options& options, Conversion& conversion, std::string& error) {
    const std::string name = FileName(options.Input);
    NwbContents contents;
    if (!ReadNwbFile(options.Input, contents, error)) {
        error = name + " " + error;
        return false;
    }
    const std::size_t count = contents.Series.size();
    if (!options.Sweep.All && options.Sweep.Number > count) {
        error = "--sweep: " + name + " has " + std::to_string(count) + " current-clamp series";
        return false;
    }
    // The numeric bias current is set on the series themselves, before any of them is converted;
    // the header's text follows separately in the loop.
    Real amperes;
    if (options.CurrentGiven && ParseCurrent(options.Header.CurrentText.View(), amperes)) {
        for (NwbSeries& series : contents.Series) {
            series.BiasCurrent = static_cast<double>(Extended(amperes));
        }
    }
    Conversion made;
    for (std::size_t i = 0; i < count; ++i) {
        if (!options.Sweep.All && i + 1 != options.Sweep.Number) {
            continue;
        }
        ExperimentData data;
        if (!NwbExperimentData(contents, i, data, error)) {
            error = name + ": " + error;
            return false;
        }
        // Comes after NwbExperimentData has filled `data`, so that the text given on the command
        // line has the last word.
        if (options.CurrentGiven) {
            data.Header.CurrentText = options.Header.CurrentText;
        }
        // An experiment data file would keep the first MaxSamples samples alone.
        if (std::string tooLong = TooLongForFile(data.Samples.size());
            !WritesNwb(options) && !tooLong.empty()) {
            error = name + ": /acquisition/" + contents.Series[i].Name + ": " + tooLong;
            return false;
        }
        // Counted before `data` is moved into RecordingFile; afterwards its samples can no longer
        // be relied on.
        const std::size_t samples = data.Samples.size();
        OutputFile file = RecordingFile(options, std::move(data),
                                        options.Sweep.All ? SweepPath(options.Output, i + 1, count)
                                                          : options.Output);
        file.Summary = file.Path + ": " + std::to_string(samples) + " samples of /acquisition/" +
                       contents.Series[i].Name;
        made.Files.push_back(std::move(file));
    }
    conversion = std::move(made);
    return true;
}

bool ConvertExperimentFile(const Options& options, Conversion& conversion, std::string& error) {
    ExperimentData data;
    std::string reason;
    const ReadResult read = ReadExperimentData(options.Input, data, reason);
    if (read != ReadResult::Ok) {
        // Only an unreadable file is reported with `reason`; the other failed results give the
        // message for a malformed file.
        error = read == ReadResult::Unreadable ? CannotOpenFileMessage(options.Input) + " " + reason
                                               : MalformedFileMessage(options.Input);
        return false;
    }
    if (options.CurrentGiven) {
        data.Header.CurrentText = options.Header.CurrentText;
    }
    Conversion made;
    made.Files.push_back(RecordingFile(options, std::move(data), options.Output));
    conversion = std::move(made);
    return true;
}

// A size equal to the limit still passes. The shift by 30 turns bytes into whole GiB for the
// message: 2147483648 bytes would show as 2.
std::string NwbTooLarge(const Options& options, std::uint64_t bytes) {
    if (bytes <= MaxNwbFileSize) {
        return {};
    }
    return options.Output + ": the NWB file would be at least " + std::to_string(bytes) +
           " bytes, larger than the " + std::to_string(MaxNwbFileSize >> 30) +
           " GiB that are read of an NWB file; choose fewer sweeps with --sweep or keep fewer "
           "samples with --every";
}

// Each file must still hold its Data on entry. Once the loop has run, a failure leaves
// `conversion` without its recordings, so a caller cannot fall back on them.
bool ConversionToNwb(const Options& options, Conversion& conversion, std::string& error) {
    if (options.Split) {
        error = "--split makes experiment data files; an NWB file holds each sweep whole";
        return false;
    }
    NwbRecordingFile nwb;
    if (!conversion.Channel.empty()) {
        nwb.Electrode = conversion.Channel;
    }
    std::size_t samples = 0;
    for (std::size_t i = 0; i < conversion.Files.size(); ++i) {
        NwbSweep sweep;
        // Without a chosen sweep the position gives the number: 1, 2, 3 and so on. With --sweep 3
        // the one recording sits at i = 0 and must still be numbered 3, not 1.
        sweep.SweepNumber = static_cast<std::uint32_t>(
            options.Sweep.All || !options.SweepGiven ? i + 1 : options.Sweep.Number);
        sweep.Data = std::move(conversion.Files[i].Data.value());
        // Has to be counted here, between the move into sweep.Data and the move of the whole sweep
        // into nwb.
        samples += sweep.Data.Samples.size();
        sweep.Stimulus = std::move(conversion.Files[i].Stimulus);
        nwb.Sweeps.push_back(std::move(sweep));
    }
    OutputFile file;
    file.Path = options.Output;
    if (!MakeNwbImage(nwb, file.Bytes, error)) {
        error = options.Output + ": " + error;
        return false;
    }
    // Measured on the finished image, so it is exact. The condition also assigns `error`, which is
    // therefore empty on success.
    if (error = NwbTooLarge(options, file.Bytes.size()); !error.empty()) {
        return false;
    }
    file.Summary = options.Output + ": " + std::to_string(nwb.Sweeps.size()) +
                   (nwb.Sweeps.size() == 1 ? " sweep, " : " sweeps, ") + std::to_string(samples) +
                   " samples";
    // The entries cleared here have given up their recordings, so only the NWB file may remain.
    conversion.Files.clear();
    conversion.Files.push_back(std::move(file));
    return true;
}

} // namespace korvelin::makecpt
