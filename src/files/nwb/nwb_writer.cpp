// Recordings as an NWB 2.7 file made in memory.
#include "files/nwb/nwb_writer.h"

#include <cstdio>
#include <set>

#include "document/windows_ansi.h"
#include "files/nwb/hdf5_image_writer.h"
#include "files/nwb/nwb_format.h"
#include "units/units.h"

namespace korvelin {
namespace {

constexpr std::string_view Core = "core";
constexpr std::string_view Common = "hdmf-common";
constexpr std::string_view Device = "/general/devices/amplifier";
constexpr std::string_view Icephys = "/general/intracellular_ephys";
constexpr std::string_view Recordings = "/general/intracellular_ephys/intracellular_recordings";
constexpr std::string_view Simultaneous = "/general/intracellular_ephys/simultaneous_recordings";
constexpr std::string_view Sequential = "/general/intracellular_ephys/sequential_recordings";
constexpr std::string_view Evaluation = "/processing/evaluation";
// ReadEvaluation in the reader looks for this column by the same name and reads it as bytes;
// CheckEvaluation keeps results columns from taking it.
constexpr std::string_view SettingsColumn = "settings_record";

// The writer with the file's identifier, from which every object id is derived.
class NwbBuilder {
public:
    explicit NwbBuilder(std::string identifier) : identifier_(std::move(identifier)) {}

    Hdf5ImageWriter& H5() { return h5_; }
    const std::string& Identifier() const { return identifier_; }

    // The object at `path` must already exist, since the attributes are attached to it; an empty
    // path stands for the root. The id comes from the file's identifier and the path, so the same
    // content gives the same id again, while two objects of one file start from different text.
    bool Typed(std::string_view path, std::string_view space, std::string_view type) {
        const std::string attributePath = path.empty() ? "/" : std::string(path);
        return h5_.TextAttribute(attributePath, "namespace", space) &&
               h5_.TextAttribute(attributePath, "neurodata_type", type) &&
               h5_.TextAttribute(attributePath, "object_id",
                                 ContentUuid(identifier_ + "\n" + attributePath));
    }
    bool TypedGroup(std::string_view path, std::string_view space, std::string_view type) {
        return h5_.Group(path) && Typed(path, space, type);
    }
    // A column of a table: `write` makes the dataset, then its type and description follow.
    template <typename Write>
    bool Column(const std::string& path, std::string_view type, std::string_view description,
                Write write) {
        // The dataset must exist before its attributes, so `write` runs first. The namespace is
        // fixed to hdmf-common; the series reference columns, whose type is core's, call Typed
        // themselves.
        return write(path) && Typed(path, Common, type) &&
               h5_.TextAttribute(path, "description", description);
    }
    bool Ids(const std::string& table, std::size_t rows) {
        std::vector<std::int64_t> ids(rows);
        for (std::size_t i = 0; i < rows; ++i) {
            ids[i] = static_cast<std::int64_t>(i);
        }
        return h5_.Int64s(table + "/id", ids) && Typed(table + "/id", Common, "ElementIdentifiers");
    }
    // `columns` is only what colnames announces: the caller must then write a dataset for each
    // name, with `rows` entries. The ids are written here.
    bool Table(std::string_view path, std::string_view space, std::string_view type,
               std::string_view description, const std::vector<std::string>& columns,
               std::size_t rows) {
        return TypedGroup(path, space, type) &&
               h5_.TextAttribute(path, "description", description) &&
               h5_.TextsAttribute(path, "colnames", columns) && Ids(std::string(path), rows);
    }

private:
    Hdf5ImageWriter h5_;
    std::string identifier_;
};

std::vector<double> TimesOf(const ExperimentData& data) {
    std::vector<double> times;
    times.reserve(data.Samples.size());
    for (const Sample& s : data.Samples) {
        times.push_back(static_cast<double>(Extended(s.Time)));
    }
    return times;
}

// The lines are joined with "\n", and none is added after the last. Empty lines are kept, so each
// line keeps its position: lines that start with "a", "" and "c" begin the text as "a\n\nc". The
// header's text is converted from Windows ANSI to UTF-8 on the way.
std::string LinesText(const ExperimentHeader& header) {
    std::string text;
    for (int j = 0; j < ExperimentHeader::LineCount; ++j) {
        text +=
            (j ? "\n" : "") + AnsiToUtf8(header.HeaderLines[static_cast<std::size_t>(j)].View());
    }
    return text;
}

// An object name from outside text: HDF5 takes any character but '/', and '.' alone.
std::string ObjectName(std::string_view text) {
    // The name "cell/1" becomes "cell_1": a slash left in it would be taken as a group to go
    // through.
    std::string name(text);
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    return name.empty() || name == "." || name == ".." ? "electrode" : name;
}

// The stimuli, after all else, so that a file without one keeps the identifier it had.
template <typename AddText, typename Add>
void AddStimuliContent(const NwbRecordingFile& file, const AddText& addText, const Add& add) {
    for (const NwbSweep& sweep : file.Sweeps) {
        if (const auto& stimulus = sweep.Stimulus) {
            add(&sweep.SweepNumber, sizeof sweep.SweepNumber);
            addText(stimulus->Description);
            add(stimulus->Amperes.data(), stimulus->Amperes.size() * sizeof(double));
        }
    }
}

// The identifier is a hash of the recording's content. No clock or random number is added, so the
// same recording gives the same identifier and, through Typed, the same object ids. The order and
// form of what is added are part of it: changing either changes the identifiers.
std::string IdentifierOf(const NwbRecordingFile& file) {
    std::vector<std::uint8_t> content;
    const auto add = [&](const void* bytes, std::size_t size) {
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        content.insert(content.end(), b, b + size);
    };
    const auto addText = [&](std::string_view text) {
        // The length goes before the text so that neighbouring texts cannot run together: without
        // it "ab", "c" and "a", "bc" would add the same bytes.
        const std::uint64_t size = text.size();
        add(&size, sizeof size);
        add(text.data(), text.size());
    };
    addText("Korvelin NWB 1");
    addText(file.Electrode);
    for (const NwbSweep& sweep : file.Sweeps) {
        add(&sweep.SweepNumber, sizeof sweep.SweepNumber);
        const auto image = EncodeExperimentFile(sweep.Data.Samples, sweep.Data.Header);
        add(image.data(), image.size());
        // The image holds the first MaxSamples samples; those after them count as well.
        for (std::size_t k = MaxSamples; k < sweep.Data.Samples.size(); ++k) {
            const Sample& sample = sweep.Data.Samples[k];
            for (const Real value : {sample.Time, sample.Potential}) {
                const auto exact = static_cast<double>(value.value());
                add(&exact, sizeof exact);
            }
        }
    }
    // An absent evaluation adds nothing, not even a mark that it is absent. Column names and cells
    // go in as pairs, in the row's order, so a reordered row gives another identifier.
    if (const auto& e = file.Evaluation) {
        add(&e->Sweep, sizeof e->Sweep);
        add(e->Conductance.data(), e->Conductance.size() * sizeof(double));
        for (const auto& [column, cell] : e->Row) {
            addText(column);
            addText(cell);
        }
        add(e->SettingsRecord.data(), e->SettingsRecord.size());
    }
    AddStimuliContent(file, addText, add);
    return ContentSha256Hex(content);
}

// data, and starting_time with rate or timestamps, of a series on the times of `data`.
bool WriteSamples(NwbBuilder& b, const std::string& series, std::span<const double> values,
                  std::string_view unit, const ExperimentData& data) {
    // `values` needs one entry per sample of `data`: CheckStimuli and CheckEvaluation see to that
    // for the stimulus and the conductance, and WriteSweep builds the potentials from the samples.
    auto& h5 = b.H5();
    const std::string at = series + "/data";
    const auto times = TimesOf(data);
    // Values are stored in their unit as they are, so conversion 1 and offset 0 make
    // ReadPotentials return them unchanged. A resolution of -1 is NWB's mark for an unknown one.
    if (!h5.Doubles(at, values) || !h5.DoubleAttribute(at, "conversion", 1.0) ||
        !h5.DoubleAttribute(at, "offset", 0.0) || !h5.DoubleAttribute(at, "resolution", -1.0) ||
        !h5.TextAttribute(at, "unit", unit)) {
        return false;
    }
    const double period = static_cast<double>(Extended(data.Header.SamplingPeriod));
    // Only one of the two forms is written. A regular grid needs two numbers, start and rate, and
    // the reader rebuilds the times from them with GridTime; without a grid each time is stored,
    // so an uneven recording keeps its times.
    if (const auto grid = ExactRegularGrid(times, period)) {
        const std::string start = series + "/starting_time";
        return h5.DoubleScalar(start, grid->Start) &&
               h5.DoubleAttribute(start, "rate", grid->Rate) &&
               h5.TextAttribute(start, "unit", NwbSeconds);
    }
    const std::string stamps = series + "/timestamps";
    return h5.Doubles(stamps, times) && h5.Int64Attribute(stamps, "interval", 1) &&
           h5.TextAttribute(stamps, "unit", NwbSeconds);
}

// The stimulus bears the same name as its response and differs in the group: sweep 3 has
// "/stimulus/presentation/sweep_003" beside "/acquisition/sweep_003".
std::string StimulusPath(const NwbSweep& sweep) {
    return "/stimulus/presentation/" + NwbSeriesName(sweep.SweepNumber);
}

std::string StimulusDescription(const NwbSweep& sweep) {
    return sweep.Stimulus ? sweep.Stimulus->Description : "N/A";
}

// The sweep's stimulus, on the times of its response.
bool WriteStimulus(NwbBuilder& b, const NwbSweep& sweep, const std::string& electrode) {
    auto& h5 = b.H5();
    // The sweep must have a stimulus, because it is dereferenced below; MakeNwbImage calls this
    // only for such sweeps. The group /stimulus/presentation comes from WriteFileFields.
    const std::string series = StimulusPath(sweep);
    return b.TypedGroup(series, Core, "CurrentClampStimulusSeries") &&
           h5.TextAttribute(series, "description",
                            "the command current as the protocol gives it") &&
           h5.TextAttribute(series, "comments", "") &&
           h5.TextAttribute(series, "stimulus_description", StimulusDescription(sweep)) &&
           h5.UInt32Attribute(series, "sweep_number", sweep.SweepNumber) &&
           WriteSamples(b, series, sweep.Stimulus->Amperes, NwbAmperes, sweep.Data) &&
           h5.DoubleScalar(series + "/gain", 1.0) && h5.SoftLink(series + "/electrode", electrode);
}

bool CheckStimuli(const NwbRecordingFile& file, std::string& error) {
    for (const NwbSweep& sweep : file.Sweeps) {
        // WriteStimulus puts the amperes on the response's times, so there must be one value for
        // each sample. A sweep without a stimulus passes.
        if (sweep.Stimulus && sweep.Stimulus->Amperes.size() != sweep.Data.Samples.size()) {
            error = "the stimulus of sweep " + std::to_string(sweep.SweepNumber) + " has " +
                    std::to_string(sweep.Stimulus->Amperes.size()) + " values for " +
                    std::to_string(sweep.Data.Samples.size()) + " samples";
            return false;
        }
    }
    return true;
}

// Where the recordings table's row of `sweep` finds its stimulus: none is (-1, -1).
SeriesPartReference StimulusPart(const NwbSweep& sweep, const std::string& response) {
    // The reference still names the response, so that the row has a series to point at; the two -1
    // tell that no part of it is meant.
    if (!sweep.Stimulus) {
        return {-1, -1, response};
    }
    return {0, static_cast<std::int32_t>(sweep.Stimulus->Amperes.size()), StimulusPath(sweep)};
}

// The sequential recordings' stimulus_type of each sweep.
std::vector<std::string> StimulusTypes(const NwbRecordingFile& file) {
    std::vector<std::string> types;
    for (const NwbSweep& sweep : file.Sweeps) {
        types.emplace_back(sweep.Stimulus ? "current steps" : "none");
    }
    return types;
}

bool AnyStimulus(const NwbRecordingFile& file) {
    for (const NwbSweep& sweep : file.Sweeps) {
        if (sweep.Stimulus) {
            return true;
        }
    }
    return false;
}

bool WriteSweep(NwbBuilder& b, const NwbSweep& sweep, const std::string& electrode,
                std::string& error) {
    Real amperes;
    // The current is parsed before anything of the sweep is written. This is the one failure that
    // gets its text here; for the others MakeNwbImage asks the image writer.
    if (!ParseCurrent(sweep.Data.Header.CurrentText.View(), amperes)) {
        error = "the measuring current \"" + AnsiToUtf8(sweep.Data.Header.CurrentText.View()) +
                "\" of sweep " + std::to_string(sweep.SweepNumber) + " is not a current";
        return false;
    }
    std::vector<double> volts;
    volts.reserve(sweep.Data.Samples.size());
    for (const Sample& s : sweep.Data.Samples) {
        volts.push_back(static_cast<double>(Extended(s.Potential)));
    }
    auto& h5 = b.H5();
    const std::string series = "/acquisition/" + NwbSeriesName(sweep.SweepNumber);
    // The group comes first, as the attributes and datasets are put into it, and the chain stops
    // at the first failure. The comments attribute is more than a remark: the reader rebuilds the
    // header from it, so its text must stay in the form HeaderFromComment reads.
    return b.TypedGroup(series, Core, "CurrentClampSeries") &&
           h5.TextAttribute(series, "description", LinesText(sweep.Data.Header)) &&
           h5.TextAttribute(series, "comments", HeaderComment(sweep.Data.Header)) &&
           h5.TextAttribute(series, "stimulus_description", StimulusDescription(sweep)) &&
           h5.UInt32Attribute(series, "sweep_number", sweep.SweepNumber) &&
           WriteSamples(b, series, volts, NwbVolts, sweep.Data) &&
           h5.DoubleScalar(series + "/gain", 1.0) &&
           h5.DoubleScalar(series + "/bias_current", static_cast<double>(Extended(amperes))) &&
           h5.SoftLink(series + "/electrode", electrode);
}

bool WriteDeviceAndElectrode(NwbBuilder& b, const std::string& electrode) {
    auto& h5 = b.H5();
    // Parents are created before children: /general/devices before the amplifier, and the Icephys
    // group, which also holds the tables, before the electrode. `electrode` is a full path here,
    // and /general itself comes from WriteFileFields.
    return h5.Group("/general/devices") && b.TypedGroup(Device, Core, "Device") &&
           h5.TextAttribute(Device, "description", "the amplifier of the recording") &&
           h5.Group(Icephys) && b.TypedGroup(electrode, Core, "IntracellularElectrode") &&
           h5.TextScalar(electrode + "/description", "the electrode of the recording") &&
           h5.SoftLink(electrode + "/device", Device);
}

// The intracellular recordings table: per sweep its electrode, no stimulus, its response.
bool WriteRecordingsTable(NwbBuilder& b, const std::vector<std::string>& series,
                          const std::string& electrode, const NwbRecordingFile& file) {
    auto& h5 = b.H5();
    const std::size_t rows = series.size();
    const std::string table(Recordings);
    std::vector<SeriesPartReference> stimuli, responses;
    // Row i pairs series[i] with file.Sweeps[i], so the two lists must have the same order and
    // length. A response is referred to whole: from 0, over all its samples.
    for (std::size_t i = 0; i < rows; ++i) {
        const auto count = static_cast<std::int32_t>(file.Sweeps[i].Data.Samples.size());
        stimuli.push_back(StimulusPart(file.Sweeps[i], series[i]));
        responses.push_back({0, count, series[i]});
    }
    // Makes one of the three inner tables: a table with a single column, whose dataset `write`
    // then creates. For "responses" and "response" the column lies at
    // ".../intracellular_recordings/responses/response".
    const auto part = [&](std::string_view name, std::string_view type, std::string_view column,
                          std::string_view description, const auto& write) {
        const std::string at = table + "/" + std::string(name);
        const std::string columnAt = at + "/" + std::string(column);
        return b.Table(at, Core, type, description, {std::string(column)}, rows) && write(columnAt);
    };
    // The returned function outlives this call, so `type` is captured by value. `parts` stays a
    // reference, to the stimuli or responses above, which live until the table is written.
    const auto references = [&](std::string_view type, const auto& parts) {
        return [&, type](const std::string& at) {
            return h5.SeriesPartReferences(at, parts) && b.Typed(at, Core, type) &&
                   h5.TextAttribute(at, "description", "the series of each recording");
        };
    };
    // The outer table has ids but no columns of its own; its categories attribute names the inner
    // tables, which are made with the same number of rows.
    return b.Table(table, Core, "IntracellularRecordingsTable",
                   "each sweep: its electrode, stimulus and response", {}, rows) &&
           h5.TextsAttribute(table, "categories", {"electrodes", "stimuli", "responses"}) &&
           part("electrodes", "IntracellularElectrodesTable", "electrode",
                "the electrode of each recording",
                [&](const std::string& at) {
                    return b.Column(at, "VectorData", "the electrode of each recording",
                                    [&](const std::string& p) {
                                        return h5.References(
                                            p, std::vector<std::string>(rows, electrode));
                                    });
                }) &&
           part("stimuli", "IntracellularStimuliTable", "stimulus",
                AnyStimulus(file) ? "the command current, where the protocol gives it"
                                  : "no stimulus was recorded",
                references("TimeSeriesReferenceVectorData", stimuli)) &&
           part("responses", "IntracellularResponsesTable", "response", "the recorded potential",
                references("TimeSeriesReferenceVectorData", responses));
}

// A table whose one column refers to one row of `target` per row.
bool WriteGroupingTable(NwbBuilder& b, std::string_view table, std::string_view type,
                        std::string_view column, std::string_view target, std::size_t rows,
                        const std::vector<std::string>* stimulusTypes) {
    auto& h5 = b.H5();
    std::vector<std::int64_t> region(rows);
    std::vector<std::uint64_t> index(rows);
    // Each row groups exactly one row of the target. The index holds where each row's part of the
    // region ends, exclusive: three rows give region 0, 1, 2 and index 1, 2, 3, so row 1 covers
    // the region from 1 up to 2.
    for (std::size_t i = 0; i < rows; ++i) {
        region[i] = static_cast<std::int64_t>(i);
        index[i] = i + 1;
    }
    std::vector<std::string> columns{std::string(column)};
    if (stimulusTypes != nullptr) {
        columns.emplace_back("stimulus_type");
    }
    const std::string at = std::string(table) + "/" + std::string(column);
    const std::string indexAt = at + "_index";
    // The column is written before its index, because the index refers to it. For the same reason
    // the table named by `target` is written before this one.
    return b.Table(table, Core, type, "the sweeps of the recording, one per row", columns, rows) &&
           b.Column(at, "DynamicTableRegion", "the rows this row groups",
                    [&](const std::string& p) {
                        return h5.Int64s(p, region) && h5.ReferenceAttribute(p, "table", target);
                    }) &&
           b.Column(indexAt, "VectorIndex", "the end of each row's rows",
                    [&](const std::string& p) {
                        return h5.UInt64s(p, index) && h5.ReferenceAttribute(p, "target", at);
                    }) &&
           (stimulusTypes == nullptr ||
            b.Column(std::string(table) + "/stimulus_type", "VectorData",
                     "the kind of stimulus of each row",
                     [&](const std::string& p) { return h5.Texts(p, *stimulusTypes); }));
}

// There must be an evaluation, and `error` must come in empty: the result is whether it still is.
bool CheckEvaluation(const NwbRecordingFile& file, std::string& error) {
    const auto& e = *file.Evaluation;
    if (e.Sweep >= file.Sweeps.size()) {
        error = "the evaluated sweep is not among the file's sweeps";
    } else if (e.Conductance.size() != file.Sweeps[e.Sweep].Data.Samples.size()) {
        error = "the conductance curve has " + std::to_string(e.Conductance.size()) +
                " values for " + std::to_string(file.Sweeps[e.Sweep].Data.Samples.size()) +
                " samples";
    }
    // Seeded with the two names the table uses itself, so that a results column called "id" or
    // like the settings column fails as a duplicate. A slash would place the dataset a level
    // deeper, and an empty name would leave the dataset without one.
    std::set<std::string> names{"id", std::string(SettingsColumn)};
    for (const auto& [column, cell] : e.Row) {
        if (column.empty() || column.find('/') != std::string::npos ||
            !names.insert(column).second) {
            error = "the results column \"" + column + "\" cannot be a column of the file";
        }
    }
    return error.empty();
}

bool WriteEvaluation(NwbBuilder& b, const NwbRecordingFile& file) {
    auto& h5 = b.H5();
    const NwbEvaluation& e = *file.Evaluation;
    const std::string curve = std::string(Evaluation) + "/conductance";
    const std::string table = std::string(Evaluation) + "/results";
    std::vector<std::string> columns;
    for (const auto& [column, cell] : e.Row) {
        columns.push_back(column);
    }
    columns.emplace_back(SettingsColumn);
    // The curve lies on the times of the evaluated sweep, whose length CheckEvaluation has
    // compared. The table has one row, so each column below holds a single cell.
    bool ok =
        b.TypedGroup(Evaluation, Core, "ProcessingModule") &&
        h5.TextAttribute(Evaluation, "description",
                         "the evaluation of " + NwbSeriesName(file.Sweeps[e.Sweep].SweepNumber)) &&
        b.TypedGroup(curve, Core, "TimeSeries") &&
        h5.TextAttribute(curve, "description", "the conductance computed from the potential") &&
        h5.TextAttribute(curve, "comments", "") &&
        WriteSamples(b, curve, e.Conductance, "siemens", file.Sweeps[e.Sweep].Data) &&
        b.Table(table, Common, "DynamicTable",
                "the results row of the evaluation with its provenance, and the settings "
                "record it started from",
                columns, 1);
    for (const auto& cell : e.Row) {
        ok = ok &&
             b.Column(table + "/" + cell.first, "VectorData", "the results table's " + cell.first,
                      [&](const std::string& p) { return h5.Texts(p, {cell.second}); });
    }
    return ok &&
           b.Column(table + "/" + std::string(SettingsColumn), "VectorData",
                    "the settings record the run started from, byte for byte",
                    [&](const std::string& p) { return h5.ByteRows(p, e.SettingsRecord, 1); });
}

bool WriteFileFields(NwbBuilder& b, const ExperimentHeader& first) {
    auto& h5 = b.H5();
    // The first sweep's header stands for the session: its lines give the description and its
    // start serves as the reference time too.
    const std::string start = SessionStartText(first);
    // Runs before the other writers, because they put their objects into the groups made here:
    // /acquisition, /processing, /stimulus/presentation and /general. The empty path types the
    // root.
    return b.Typed("", Core, "NWBFile") && h5.TextAttribute("/", "nwb_version", NwbVersion) &&
           h5.TextScalar("/identifier", b.Identifier()) &&
           h5.TextScalar("/session_description", LinesText(first)) &&
           h5.TextScalar("/session_start_time", start) &&
           h5.TextScalar("/timestamps_reference_time", start) &&
           // The date the file was made would make each file differ: the recording's stands in.
           h5.Texts("/file_create_date", {start}) && h5.Group("/acquisition") &&
           h5.Group("/analysis") && h5.Group("/processing") && h5.Group("/stimulus") &&
           h5.Group("/stimulus/presentation") && h5.Group("/stimulus/templates") &&
           h5.Group("/general");
}

} // namespace

std::string NwbSeriesName(std::uint32_t number) {
    char name[24];
    // Three digits are the least, not the most: 7 gives "sweep_007" and 1234 gives "sweep_1234".
    // The longest number has ten digits, which makes 16 characters and a terminator, within the
    // buffer.
    std::snprintf(name, sizeof name, "sweep_%03u", number);
    return name;
}

bool MakeNwbImage(const NwbRecordingFile& file, std::vector<std::uint8_t>& image,
                  std::string& error) {
    if (file.Sweeps.empty()) {
        error = "there is no sweep to write";
        return false;
    }
    // The number makes the series' name, so two equal ones would claim the same path.
    std::set<std::uint32_t> numbers;
    for (const NwbSweep& sweep : file.Sweeps) {
        if (!numbers.insert(sweep.SweepNumber).second) {
            error = "sweep " + std::to_string(sweep.SweepNumber) + " is given twice";
            return false;
        }
    }
    // These run before the identifier and the writing, which index and dereference on the strength
    // of them.
    if (!CheckStimuli(file, error) || (file.Evaluation && !CheckEvaluation(file, error))) {
        return false;
    }
    NwbBuilder b(IdentifierOf(file));
    const std::string electrode = std::string(Icephys) + "/" + ObjectName(file.Electrode);
    std::vector<std::string> series;
    bool ok = WriteFileFields(b, file.Sweeps.front().Data.Header) &&
              WriteDeviceAndElectrode(b, electrode);
    for (const NwbSweep& sweep : file.Sweeps) {
        ok = ok && WriteSweep(b, sweep, electrode, error) &&
             (!sweep.Stimulus || WriteStimulus(b, sweep, electrode));
        series.push_back("/acquisition/" + NwbSeriesName(sweep.SweepNumber));
    }
    // An error here comes from WriteSweep, for a current that does not parse. Failures of the
    // image writer leave it empty and are reported at the end, from Error().
    if (!error.empty()) {
        return false;
    }
    const std::size_t rows = series.size();
    const std::vector<std::string> stimulusTypes = StimulusTypes(file);
    // The order is fixed by the references: the simultaneous table points to rows of the
    // recordings, and the sequential table to rows of the simultaneous one. TakeImage comes last,
    // when the file's content is complete.
    ok = ok && WriteRecordingsTable(b, series, electrode, file) &&
         WriteGroupingTable(b, Simultaneous, "SimultaneousRecordingsTable", "recordings",
                            Recordings, rows, nullptr) &&
         WriteGroupingTable(b, Sequential, "SequentialRecordingsTable", "simultaneous_recordings",
                            Simultaneous, rows, &stimulusTypes) &&
         (!file.Evaluation || WriteEvaluation(b, file)) && b.H5().TakeImage(image);
    if (!ok) {
        error = b.H5().Error();
    }
    return ok;
}

} // namespace korvelin
