// The evaluation of the Python module: one recording run with korvelin-batch's options by the
// same run, and many recordings on the same workers as its -j, without the interpreter's lock.
#include "python/module_parts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <sstream>
#include <tuple>

#include "document/version_text.h"
#include "document/windows_ansi.h"
#include "files/abf/abf_recording.h"
#include "files/recording_checks.h"
#include "files/text_export.h"
#include "output/output_file.h"
#include "output/output_io.h"
#include "results/result_table.h"
#include "run/command_table.h"
#include "run/many_runs.h"
#include "run/output_kinds.h"
#include "run/provenance.h"
#include "run/recompute.h"
#include "run/recording_run.h"
#include "run/table_merge.h"
#include "run/table_settings.h"

namespace korvelin::python {
namespace {

// The options as the module's Python part hands them over, by their keywords: texts, and
// pairs of texts; of ABF files in a table also "sweep" (a number from 1, or all), "channel"
// and "every". Each is stored and refused as korvelin-batch stores and refuses it.
// With `shard`, also "shard" ("K/N"), which chooses the recordings of a table.
RunOptions OptionsFrom(const py::dict& given, AbfSweepChoice* sweeps = nullptr,
                       std::optional<ShardChoice>* shard = nullptr) {
    CommandOptions o;
    for (const CommandOption& option : CommandOptionTable) {
        const std::string keyword(option.Keyword);
        if (keyword.empty() || !given.contains(keyword)) {
            continue;
        }
        if (option.Kind == OptionKind::AbfChoice && sweeps == nullptr) {
            continue; // read_abf reads them; the Python part refuses them here
        }
        if (option.Kind == OptionKind::BatchOnly && shard == nullptr) {
            continue;
        }
        const py::object value = given[keyword.c_str()];
        const OptionValues values = option.Arity == 1 ? OptionValues{value.cast<std::string>()}
                                                      : OptionValues{value.cast<TextPair>().first,
                                                                     value.cast<TextPair>().second};
        if (std::string refused = option.Store(o, values, option); !refused.empty()) {
            throw Refused(refused);
        }
    }
    if (sweeps != nullptr) {
        *sweeps = o.Sweeps;
    }
    if (shard != nullptr) {
        *shard = o.Shard;
    }
    for (const OutputKind& kind : OutputKinds) {
        // What the run prints goes nowhere here: an output on it would be lost.
        if (const auto& name = o.*kind.Name; name && *name == StandardOutputName) {
            throw Refused(std::string(kind.Option).substr(2) +
                          ": - (standard output) is for korvelin-batch; give a file name");
        }
    }
    return o;
}

// The keywords Python takes, each with its kind, its number of values and its help: what the
// Python part checks the keyword arguments by and documents them with.
std::vector<py::tuple> Keywords() {
    static constexpr std::string_view Kinds[] = {"settings", "row", "output", "abf", "batch"};
    std::vector<py::tuple> keywords;
    for (const CommandOption& option : CommandOptionTable) {
        if (!option.Keyword.empty()) {
            keywords.push_back(py::make_tuple(
                std::string(option.Keyword), std::string(Kinds[static_cast<int>(option.Kind)]),
                option.Arity, std::string(option.Name), std::string(option.Help)));
        }
    }
    return keywords;
}

[[noreturn]] void Fail(int status, const std::string& message) {
    if (status == ExitRefused) {
        throw Refused(message);
    }
    throw FileProblem(message);
}

// What one recording's run came to, with the measurement it left.
struct PyResult {
    RecordingOutcome Outcome;
    std::string Name;
    ExperimentHeader Header; // the recording's, as read: what its NWB file holds
    std::size_t Sweep = 0;   // of an ABF or NWB recording, from 0
    std::string Channel;

    const Measurement& Doc() const { return *Outcome.Evaluated; }
};

py::array_t<double> Conductance(const PyResult& r) {
    const std::vector<Sample>& samples = r.Doc().Samples;
    py::array_t<double> values(static_cast<py::ssize_t>(samples.size()));
    double* out = values.mutable_data();
    for (const Sample& s : samples) {
        *out++ = static_cast<double>(Extended(s.Conductance));
    }
    return values;
}

py::dict Row(const PyResult& r) {
    const std::vector<std::string> cells = ResultRowCells(RowOf(r.Name, r.Outcome));
    py::dict row;
    for (std::size_t i = 0; i < cells.size() && i < ResultTableColumns.size(); ++i) {
        row[py::str(std::string(ResultTableColumns[i]))] = cells[i];
    }
    return row;
}

// The results table's columns as (name, type, unit): the type is "text", "integer" or
// "real", which the DataFrame's dtypes follow.
std::vector<std::tuple<std::string, std::string, std::string>> Schema() {
    std::vector<std::tuple<std::string, std::string, std::string>> columns;
    for (const ResultColumn<ResultRow>& column : ResultTableSchema) {
        const std::string_view type = column.Type == ColumnType::Integer ? "integer"
                                      : column.Type == ColumnType::Real  ? "real"
                                                                         : "text";
        columns.emplace_back(column.Name, type, column.Unit);
    }
    return columns;
}

// As --export writes it: the free space rule, then the file whole through the writer.
void WriteExport(const PyResult& r, const std::string& path) {
    const std::string text = BuildExportText(r.Doc());
    std::string error;
    {
        const py::gil_scoped_release unlocked;
        if (const ExportRoom room = CheckExportRoom(path, r.Doc().Length()); !room.Enough) {
            error = ExportRoomRefusal(path, room);
        } else if (!WriteFileAtomically(path, text.data(), text.size(), error)) {
            error = "Cannot write " + path + ": " + error;
        }
    }
    if (!error.empty()) {
        throw FileProblem(error);
    }
}

void WriteNwb(const PyResult& r, const std::string& path) {
    std::string bytes;
    std::string error;
    {
        const py::gil_scoped_release unlocked;
        if (!MakeEvaluatedNwb({r.Header, r.Name, r.Sweep, r.Channel}, r.Doc(), r.Outcome, bytes,
                              error) ||
            !WriteFileAtomically(path, bytes.data(), bytes.size(), error)) {
            error = "Cannot write " + path + ": " + error;
        }
    }
    if (!error.empty()) {
        throw FileProblem(error);
    }
}

std::unique_ptr<PyResult> Evaluate(const PyRecording& recording, const py::dict& given) {
    RunOptions o = OptionsFrom(given);
    o.DataFile = recording.Path;
    o.Sweep = recording.AbfSweep.value_or(0);
    if (recording.AbfSweep) {
        // Named in the row's options as korvelin-batch reads the sweep.
        o.Channel = recording.AbfChannelGiven;
        o.Every = recording.AbfEvery;
    }
    auto result = std::make_unique<PyResult>();
    result->Name = recording.Path;
    result->Header = recording.Data.Header;
    result->Sweep = o.Sweep;
    result->Channel = recording.AbfChannel;
    {
        const py::gil_scoped_release unlocked;
        RunContext context;
        context.Data = &recording.Data;
        context.DataSha256 = &recording.Sha256;
        context.KeepDocument = true;
        result->Outcome = RunRecording(o, nullptr, context);
        if (recording.AbfSweep) {
            result->Outcome.Channel = recording.AbfChannel;
        }
        std::ostringstream printed;
        DeliverOutcome(result->Outcome, printed);
    }
    if (result->Outcome.Status != ExitOk) {
        Fail(result->Outcome.Status, result->Outcome.Message);
    }
    return result;
}

// Runs the recordings on the workers while this thread, the interpreter's, looks for a
// signal (Ctrl+C, a notebook's interrupt) every tenth of a second: then no further recording
// starts, the ones running end, and true is returned with the KeyboardInterrupt pending.
bool RunInterruptibly(const RunOptions& o, const ManyRecordings& many, ManyRunsSetup setup,
                      std::vector<std::string>& rows) {
    std::atomic<bool> stop{false};
    setup.Stop = &stop;
    std::future<bool> done =
        std::async(std::launch::async, [&] { return RunRecordings(o, many, setup, rows); });
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const py::gil_scoped_acquire locked;
        if (PyErr_CheckSignals() != 0) {
            stop = true;
            break;
        }
    }
    done.get();
    return stop;
}

// sweep, channel and every choose what is read of ABF recordings: given with experiment data
// files alone, they would choose nothing, and the table would not be what was asked for.
void RefuseAbfChoiceWithoutAbf(const std::vector<std::string>& paths, const py::dict& given) {
    const bool onlyExperimentFiles = std::all_of(paths.begin(), paths.end(), [](const auto& p) {
        std::error_code error;
        return EndsWithExtension(p, ".cpt") && !std::filesystem::is_directory(p, error);
    });
    for (const CommandOption& option : CommandOptionTable) {
        const std::string keyword(option.Keyword);
        if (onlyExperimentFiles && option.Kind == OptionKind::AbfChoice &&
            given.contains(keyword)) {
            throw Refused(keyword + ": chooses what is read of ABF recordings, and only "
                                    "experiment data files (.cpt) are given");
        }
    }
}

// The results table of many recordings with the settings record its rows start from: CSV,
// or TSV when `table` (the file it is to be written to, checked against the outputs) ends in
// ".tsv".
ManyTable MakeTable(const std::vector<std::string>& paths, const py::dict& given, int jobs,
                    const std::optional<std::string>& table, bool header = true) {
    AbfSweepChoice sweeps;
    std::optional<ShardChoice> shard;
    const RunOptions o = OptionsFrom(given, &sweeps, &shard);
    if (paths.empty()) {
        throw Refused("no recording or folder given");
    }
    RefuseAbfChoiceWithoutAbf(paths, given);
    const TableFormat format = table ? TableFormatFor(*table) : TableFormat::Csv;
    std::vector<std::string> rows;
    std::string error;
    int status = ExitOk;
    bool interrupted = false;
    ManyRecordings many;
    {
        const py::gil_scoped_release unlocked;
        status = PrepareRunOverMany(o, paths, sweeps, table, many, error, false, shard);
        if (status == ExitOk) {
            interrupted = RunInterruptibly(o, many, {jobs, format, nullptr, nullptr}, rows);
        }
    }
    if (interrupted) {
        throw py::error_already_set();
    }
    if (status != ExitOk) {
        Fail(status, error);
    }
    return AssembleTable(many, rows, format, header);
}

std::string Table(const std::vector<std::string>& paths, const py::dict& given, int jobs,
                  const std::optional<std::string>& table) {
    return MakeTable(paths, given, jobs, table).Text;
}

// The table written as --table writes it: with the settings record of its rows beside it,
// in TABLE.settings/, in one transaction.
void WriteTable(const std::string& path, const std::vector<std::string>& paths,
                const py::dict& given, int jobs, bool header) {
    // The names --table takes, and a file for the standard output's "-".
    CommandOptions checked;
    const CommandOption& option = *FindCommandOption("--table");
    if (std::string refused = option.Store(checked, {path}, option); !refused.empty()) {
        throw Refused(refused);
    }
    if (path == StandardOutputName) {
        throw Refused("path: - (standard output) is for korvelin-batch; give a file name");
    }
    const ManyTable made = MakeTable(paths, given, jobs, path, header);
    std::string error;
    bool written = false;
    {
        const py::gil_scoped_release unlocked;
        written = WriteTableWithSettings(path, made.Text, made.Records, error, {}, made.Notes);
    }
    if (!written) {
        throw FileProblem(error);
    }
}

// A table computed again, as korvelin-batch --recompute does: whether every row is
// identical, a line for each row that differs, and the summary.
py::tuple Recompute(const std::string& table, const std::optional<std::string>& base, int jobs) {
    RecomputeRequest request;
    request.Table = table;
    if (base) {
        request.Base = *base;
    }
    request.Jobs = jobs;
    RecomputeReport report;
    {
        const py::gil_scoped_release unlocked;
        report = RecomputeTable(request);
    }
    if (!report.Error.empty()) {
        throw FileProblem(report.Error);
    }
    return py::make_tuple(report.Status == ExitOk, report.Differences, report.Summary);
}

// The tables of a split's parts merged into `out`, as korvelin-batch --merge does.
void MergeParts(const std::string& out, const std::vector<std::string>& parts) {
    std::string error;
    int status = ExitOk;
    {
        const py::gil_scoped_release unlocked;
        status =
            MergeTables(out, std::vector<std::filesystem::path>(parts.begin(), parts.end()), error);
    }
    if (status != ExitOk) {
        Fail(status, error);
    }
}

// Bytes, or a text in UTF-8, written whole or not at all.
void WriteFile(const std::string& path, const std::string& text) {
    std::string error;
    bool written = false;
    {
        const py::gil_scoped_release unlocked;
        written = WriteFileAtomically(path, text.data(), text.size(), error);
    }
    if (!written) {
        throw FileProblem("Cannot write " + path + ": " + error);
    }
}

} // namespace

void BindEvaluation(py::module_& m) {
    py::class_<PyResult>(m, "_Result")
        .def_property_readonly("conductance", &Conductance)
        .def_property_readonly("average_text",
                               [](const PyResult& r) -> py::object {
                                   if (!r.Outcome.Row.AverageFromIndex) {
                                       return py::none();
                                   }
                                   return py::str(r.Outcome.Row.AverageText);
                               })
        .def_property_readonly("row", &Row)
        .def_property_readonly("notes", [](const PyResult& r) { return r.Outcome.Notes; })
        .def_property_readonly("remarks", [](const PyResult& r) { return r.Outcome.Remarks; })
        .def_property_readonly("fourier", [](const PyResult& r) { return r.Outcome.FourierValues; })
        .def("export_text", [](const PyResult& r) { return py::bytes(BuildExportText(r.Doc())); })
        .def("write_export", &WriteExport, py::arg("path"))
        .def("write_nwb", &WriteNwb, py::arg("path"))
        .def(
            "spectrum_text",
            [](const PyResult& r, const std::string& format) {
                if (!r.Outcome.Row.FourierN) {
                    throw Refused("spectrum: no Fourier transform was computed; give fourier");
                }
                const TableFormat table = format == "tsv" ? TableFormat::Tsv : TableFormat::Csv;
                return SpectrumTable(
                    RealSpectrum(r.Outcome.FourierConductances, r.Doc().Header.SamplingPeriod),
                    table);
            },
            py::arg("format") = "csv");
    m.def("_evaluate", &Evaluate, py::arg("recording"), py::arg("options"));
    m.def("_table", &Table, py::arg("paths"), py::arg("options"), py::arg("jobs"),
          py::arg("table") = std::nullopt);
    m.def("_write_file", &WriteFile, py::arg("path"), py::arg("data"));
    m.def("_write_table", &WriteTable, py::arg("path"), py::arg("paths"), py::arg("options"),
          py::arg("jobs"), py::arg("header"));
    m.def("_merge_tables", &MergeParts, py::arg("out"), py::arg("parts"));
    m.def("_recompute", &Recompute, py::arg("table"), py::arg("base"), py::arg("jobs"));
    m.attr("_keywords") = Keywords();
    m.attr("_schema") = Schema();
    m.attr("_version") = std::string(KorvelinVersion());
}

} // namespace korvelin::python
