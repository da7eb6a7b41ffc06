// The recordings of the Python module: read from experiment data files, made from arrays
// with the checks korvelin-make-cpt applies, and written through the one checked writer.
#include "python/module_parts.h"

#include <algorithm>
#include <string>

#include "document/windows_ansi.h"
#include "files/abf/abf_recording.h"
#include "files/nwb/nwb_reader.h"
#include "files/nwb/nwb_writer.h"
#include "files/recording_checks.h"
#include "output/output_file.h"
#include "run/abf_reading.h"
#include "run/command_table.h"
#include "run/provenance.h"

namespace korvelin::python {
namespace {

// Copies one field of the samples into a new NumPy array, the field being chosen by a pointer to
// member, so that time and potential share one loop. Python gets its own copy: writing into the
// array does not change the recording.
py::array_t<double> Column(const ExperimentData& data, Real Sample::*value) {
    py::array_t<double> column(static_cast<py::ssize_t>(data.Samples.size()));
    double* out = column.mutable_data();
    for (const Sample& s : data.Samples) {
        // A stored number has 40 significant bits: a double holds it exactly.
        *out++ = static_cast<double>(Extended(s.*value));
    }
    return column;
}

// Header texts are held in the ANSI code page while Python's texts are Unicode, so a header text
// has to pass through here before it is handed to the interpreter.
std::string Utf8(std::string_view ansi) {
    return AnsiToUtf8(ansi);
}

// The description as the window shows it, with line feeds for Python's texts.
std::string Description(const ExperimentHeader& header) {
    std::string text = Utf8(BuildDescription(header));
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A carriage return is dropped only when a line feed follows directly: "a\r\nb" becomes
        // "a\nb", while a lone one, or one at the very end, is kept. The length test comes first,
        // so text[i + 1] is not read past the end.
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') {
            lines += text[i];
        }
    }
    return lines;
}

// Turns a refusal by SetHeaderText into the exception Python sees as RefusedError. The template
// parameter lets one function serve header fields of different capacities.
template <std::size_t N>
void SetText(std::string_view name, const std::string& utf8, FixedText<N>& field) {
    std::string error;
    if (!SetHeaderText(name, utf8, field, error)) {
        throw Refused(error);
    }
}

// Fills the sampling period from the caller's value or, for None, from the samples' mean period.
// Where there is no mean, the header keeps the period it came with, so the caller must have set
// the defaults before.
void SetPeriod(const py::object& period, const std::vector<Sample>& samples,
               ExperimentHeader& header) {
    if (period.is_none()) {
        if (const std::optional<Real> mean = MeanPeriod(samples)) {
            header.SamplingPeriod = *mean;
        }
        return;
    }
    std::string error;
    // The period goes through its text, so a Python number and a string meet the same parser: 0.5
    // and "0.5" both arrive as "0.5".
    if (!ParsePeriod("period", py::str(period).cast<std::string>(), header.SamplingPeriod, error)) {
        throw Refused(error);
    }
}

// Expects a pair of texts; anything pybind11 cannot cast to one raises its cast error before a
// field is touched. If the second text is refused the first is already stored, which does no harm
// in MakeRecording because the exception discards the unfinished recording.
void SetRange(std::string_view name, const py::object& range, RangeTexts& texts) {
    const auto pair = range.cast<std::pair<std::string, std::string>>();
    SetText(name, pair.first, texts.Min);
    SetText(name, pair.second, texts.Max);
}

// What the caller gave besides the two arrays. The py::object members count Python references, so
// the struct has to be created, copied and destroyed with the interpreter's lock held.
struct RecordingTexts {
    py::object Period;
    std::string Current;
    py::object TimeRange;
    py::object PotentialRange;
    std::vector<std::string> Lines; // header lines 0 to 9, "" where not given
};

// The c_style and forcecast flags make pybind11 convert the arguments to contiguous doubles, which
// is what lets data() and size() be read as plain spans below.
PyRecording
MakeRecording(const py::array_t<double, py::array::c_style | py::array::forcecast>& time,
              const py::array_t<double, py::array::c_style | py::array::forcecast>& potential,
              const RecordingTexts& texts) {
    PyRecording made;
    std::string error;
    // The samples come first: a period or range left as None is derived from them further down.
    if (!SamplesFromValues({time.data(), static_cast<std::size_t>(time.size())},
                           {potential.data(), static_cast<std::size_t>(potential.size())},
                           made.Data.Samples, error)) {
        throw Refused(error);
    }
    ExperimentHeader& header = made.Data.Header;
    // The defaults are assigned before any single field, since assigning the whole header later
    // would wipe out what was set.
    header = ExperimentHeader::Defaults();
    SetText("current", texts.Current, header.CurrentText);
    SetPeriod(texts.Period, made.Data.Samples, header);
    // The shorter of the two lists ends the loop: surplus lines are ignored, and header lines past
    // the end of a shorter list keep their defaults. An empty text within the list does replace
    // the default.
    for (std::size_t j = 0; j < texts.Lines.size() && j < header.HeaderLines.size(); ++j) {
        SetText("header line " + std::to_string(j), texts.Lines[j], header.HeaderLines[j]);
    }
    if (texts.TimeRange.is_none()) {
        SetReadableTimeRange(made.Data.Samples, header);
    } else {
        SetRange("time_range", texts.TimeRange, header.TimeRangeText);
    }
    if (texts.PotentialRange.is_none()) {
        SetReadablePotentialRange(made.Data.Samples, header);
    } else {
        SetRange("potential_range", texts.PotentialRange, header.PotentialRangeText);
    }
    // Checked last, so that the derived period and ranges are judged together with the given
    // texts.
    if (!CheckHeader(header, error)) {
        throw Refused(error);
    }
    return made;
}

PyRecording Read(const std::string& path) {
    PyRecording read;
    read.Path = path;
    std::string reason;
    switch (ReadExperimentData(path, read.Data, reason)) {
    case ReadResult::Ok:
        FileSha256(path, read.Sha256, reason);
        return read;
    case ReadResult::Unreadable:
        throw FileProblem(CannotOpenFileMessage(path) + " " + reason);
    // Both cases leave the switch for the one message below it; a file without a list is reported
    // in the same way as a malformed one.
    case ReadResult::NoList:
    case ReadResult::Malformed:
        break;
    }
    throw FileProblem(MalformedFileMessage(path));
}

// The ABF reader's messages name korvelin-batch's options; Python's name its keywords.
std::string InPythonWords(std::string message) {
    // The patterns carry a neighbouring word, colon or space, so an option's name in some other
    // phrase is left as it is.
    static constexpr std::pair<std::string_view, std::string_view> words[] = {
        {"for --sweep", "for sweep="},
        {"for --channel", "for channel="},
        {"--channel: ", "channel: "},
        {"--every ", "every="}};
    for (const auto& [option, keyword] : words) {
        // The search resumes behind the inserted keyword, so replaced text is not scanned again
        // and the loop ends even if a keyword were to contain its option.
        for (std::size_t at = message.find(option); at != std::string::npos;
             at = message.find(option, at + keyword.size())) {
            message.replace(at, option.size(), keyword);
        }
    }
    return message;
}

// One sweep of an ABF file, as korvelin-batch reads it with --sweep, --channel and --every.
PyRecording ReadAbf(const std::string& path, const std::string& sweep, const std::string& channel,
                    int every) {
    AbfSweepChoice choice;
    // "All" parses as a valid choice but is refused here, because a recording holds a single
    // sweep.
    if (!ParseAbfSweepChoice(sweep, choice) || choice.All) {
        throw Refused("sweep: \"" + sweep + "\" is not a sweep number, 1 or more");
    }
    // The number is turned into text to pass the same check as the option's value, and the
    // accepted value is written back into `every`.
    if (std::string refused = ReadAbfEvery("every", std::to_string(every), every);
        !refused.empty()) {
        throw Refused(refused);
    }
    PyRecording read;
    read.Path = path;
    // Callers count sweeps from 1 and the recording from 0: sweep 3 is stored as 2, and the
    // `sweep` property adds the 1 again.
    read.AbfSweep = choice.Number - 1;
    read.AbfChannelGiven = channel;
    read.AbfEvery = every;
    // Until _with_current supplies a current, the `current` property gives None and Write refuses
    // the recording.
    read.CurrentKnown = false;
    std::string error;
    bool ok = false;
    {
        // The samples and the hash come from one read of the file.
        const py::gil_scoped_release unlocked;
        AbfReading reading;
        reading.Read(path, {channel, *read.AbfSweep, every}, {*read.AbfSweep});
        ok = reading.Sweep(*read.AbfSweep, read.Data, error);
        read.AbfChannel = reading.ChannelName();
        read.Sha256 = reading.Sha256();
    }
    // Thrown after the block above has ended, when the interpreter's lock is held again.
    if (!ok) {
        throw FileProblem(InPythonWords(error));
    }
    return read;
}

// One current-clamp series of an NWB file (sweep from 1, in sweep-number order), as
// korvelin-batch reads it with --sweep: its channel is the electrode.
PyRecording ReadNwb(const std::string& path, std::size_t sweep) {
    PyRecording read;
    read.Path = path;
    std::string error;
    bool ok = false;
    {
        const py::gil_scoped_release unlocked;
        std::vector<std::uint8_t> image;
        NwbContents contents;
        const std::string name = std::filesystem::path(path).filename().string();
        // The limit is one byte above the largest accepted size, so that a file that is too large
        // shows as image.size() > MaxNwbFileSize instead of passing for one of exactly that size.
        if (ReadRegularFileImage(path, MaxNwbFileSize + 1, image, error) != ReadResult::Ok) {
            error = CannotOpenFileMessage(path) + " " + error;
        } else if (image.size() > MaxNwbFileSize || !ReadNwbImage(image, contents, error)) {
            // An oversized image is not handed to ReadNwbImage, so no reason has been set and the
            // size message stands in for it.
            error = name + " " + (error.empty() ? "is too large to be read" : error);
        } else if (sweep == 0 || sweep > contents.Series.size()) {
            // Zero is tested before anything computes sweep - 1, which would wrap round in an
            // unsigned type. With 3 series, sweeps 1 to 3 become indices 0 to 2, and 0 or 4 ends
            // here.
            error = "sweep: " + name + " has " + std::to_string(contents.Series.size()) +
                    " current-clamp series";
        } else if (NwbExperimentData(contents, sweep - 1, read.Data, error)) {
            // Hashed from the very bytes that were decoded, so the hash and the samples cannot
            // come from different states of the file.
            read.Sha256 = Sha256Hex(std::span<const unsigned char>(image));
            // The Abf fields also serve NWB recordings: the `sweep` and `channel` properties and
            // Write read them without asking which format they came from. CurrentKnown keeps its
            // default of true, so such a recording can be written at once.
            read.AbfSweep = sweep - 1;
            read.AbfChannel = contents.Series[sweep - 1].Electrode;
            ok = true;
        } else {
            error = name + ": " + error;
        }
    }
    if (!ok) {
        throw FileProblem(error);
    }
    return read;
}

// An experiment data file, or for a name ending in .nwb an NWB file of the one series, whole.
void Write(const PyRecording& recording, const std::string& path) {
    // The header's default current is no current of the recording's.
    if (!recording.CurrentKnown) {
        throw Refused("the measuring current of an ABF recording is not in the file: give it "
                      "with with_current()");
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (HasNwbExtension(path)) {
        NwbRecordingFile file;
        // Sweep numbers in the file count from 1: index 2 is written as 3, and a recording without
        // a sweep as 1.
        file.Sweeps.push_back(
            {static_cast<std::uint32_t>(recording.AbfSweep.value_or(0) + 1), recording.Data});
        if (!recording.AbfChannel.empty()) {
            file.Electrode = recording.AbfChannel;
        }
        if (!MakeNwbImage(file, bytes, error)) {
            throw Refused(path + ": " + error);
        }
    } else if (std::string tooLong = TooLongForFile(recording.Data.Samples.size());
               !tooLong.empty()) {
        throw Refused(tooLong); // an NWB file holds a series of any length
    } else {
        bytes = EncodeExperimentFile(recording.Data.Samples, recording.Data.Header);
    }
    // The bytes are complete before the lock is released, so the unlocked part does nothing but
    // file output, and an encoding refusal leaves the target path untouched.
    bool written = false;
    {
        const py::gil_scoped_release unlocked;
        written = WriteFileAtomically(path, bytes.data(), bytes.size(), error);
    }
    if (!written) {
        throw FileProblem("Cannot write " + path + ": " + error);
    }
}

// The limits are handed over as texts, not numbers, so Python sees them as the header holds them.
std::pair<std::string, std::string> RangeOf(const RangeTexts& texts) {
    return {Utf8(texts.Min.View()), Utf8(texts.Max.View())};
}

} // namespace

void BindRecording(py::module_& m) {
    // Registered ahead of the functions below, so that the signatures pybind11 generates for them
    // can name the Python type. Apart from `write`, the members either read the recording or
    // return a new one.
    py::class_<PyRecording>(m, "_Recording")
        .def_property_readonly("time",
                               [](const PyRecording& r) { return Column(r.Data, &Sample::Time); })
        .def_property_readonly(
            "potential", [](const PyRecording& r) { return Column(r.Data, &Sample::Potential); })
        .def_property_readonly("period",
                               [](const PyRecording& r) {
                                   return static_cast<double>(
                                       Extended(r.Data.Header.SamplingPeriod));
                               })
        .def_property_readonly("current",
                               [](const PyRecording& r) -> py::object {
                                   if (!r.CurrentKnown) {
                                       return py::none();
                                   }
                                   return py::str(Utf8(r.Data.Header.CurrentText.View()));
                               })
        .def_property_readonly("description",
                               [](const PyRecording& r) { return Description(r.Data.Header); })
        .def_property_readonly("header_lines",
                               [](const PyRecording& r) {
                                   std::vector<std::string> lines;
                                   for (const auto& line : r.Data.Header.HeaderLines) {
                                       lines.push_back(Utf8(line.View()));
                                   }
                                   return lines;
                               })
        .def_property_readonly(
            "time_range", [](const PyRecording& r) { return RangeOf(r.Data.Header.TimeRangeText); })
        .def_property_readonly(
            "potential_range",
            [](const PyRecording& r) { return RangeOf(r.Data.Header.PotentialRangeText); })
        .def_property_readonly("path",
                               [](const PyRecording& r) -> py::object {
                                   // The explicit py::object gives both branches of the
                                   // conditional a common type. A recording made from arrays has
                                   // an empty path and yields None.
                                   return r.Path.empty() ? py::object(py::none()) : py::str(r.Path);
                               })
        .def_property_readonly("sweep",
                               [](const PyRecording& r) -> py::object {
                                   if (!r.AbfSweep) {
                                       return py::none();
                                   }
                                   return py::int_(*r.AbfSweep + 1);
                               })
        .def_property_readonly("channel",
                               [](const PyRecording& r) -> py::object {
                                   // Decided by the sweep and not by an empty channel name: a
                                   // sweep whose channel has no name gives "" instead of None.
                                   if (!r.AbfSweep) {
                                       return py::none();
                                   }
                                   return py::str(r.AbfChannel);
                               })
        .def("__len__", [](const PyRecording& r) { return r.Data.Samples.size(); })
        .def(
            "_with_current",
            [](const PyRecording& r, const std::string& current) {
                // Refused as --current refuses it, before the recording holds it.
                CommandOptions checked;
                // Dereferenced without a test, so "--current" has to stay in the command table
                // under this name.
                const CommandOption& option = *FindCommandOption("--current");
                // `checked` is thrown away; the call matters for its refusal message alone.
                if (std::string refused = option.Store(checked, {current}, option);
                    !refused.empty()) {
                    throw Refused(refused);
                }
                // The change is made on a copy, samples included, so the recording Python already
                // holds keeps its old current. Path, sweep and hash carry over to the new one.
                PyRecording changed = r;
                SetText("current", current, changed.Data.Header.CurrentText);
                changed.CurrentKnown = true;
                return changed;
            },
            py::arg("current"))
        .def("write", &Write, py::arg("path"));
    m.def("_read", &Read, py::arg("path"));
    m.def("_read_nwb", &ReadNwb, py::arg("path"), py::arg("sweep"));
    m.def("_read_abf", &ReadAbf, py::arg("path"), py::arg("sweep"), py::arg("channel"),
          py::arg("every"));
    m.def(
        "_make",
        [](const py::array_t<double, py::array::c_style | py::array::forcecast>& time,
           const py::array_t<double, py::array::c_style | py::array::forcecast>& potential,
           py::object period, std::string current, py::object timeRange, py::object potentialRange,
           std::vector<std::string> lines) {
            // The braces fill RecordingTexts by position. The two ranges have the same type, so
            // swapping them here or in the struct would still compile and exchange the time and
            // potential ranges.
            return MakeRecording(time, potential,
                                 {std::move(period), std::move(current), std::move(timeRange),
                                  std::move(potentialRange), std::move(lines)});
        },
        py::arg("time"), py::arg("potential"), py::arg("period"), py::arg("current"),
        py::arg("time_range"), py::arg("potential_range"), py::arg("lines"));
}

} // namespace korvelin::python
