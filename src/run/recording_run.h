// The run of one recording: the settings, the data file and every option applied to a
// measurement in their fixed order by the same core operations as the window's dialogs and
// commands. It gives back what the run came to: the results row, the texts it prints and its
// outputs as bytes, which are written only when the whole run has succeeded.
#pragma once

#include <exception>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "document/settings_file.h"
#include "files/cpt/experiment_file.h"
#include "interaction/shown_result.h"
#include "output/output_transaction.h"
#include "results/result_table.h"
#include "run/provenance.h"
#include "run/run_options.h"

namespace korvelin {

class AbfReading;
class NwbReading;

// The pictures need Qt; the program that links it supplies them. Each draws a complete
// picture into `bytes`, which the run writes with its other outputs, or returns false with
// the reason in `error`.
class PictureWriter {
public:
    virtual ~PictureWriter() = default;
    // The client area of `size` as the window shows it: the plot painted on the window's
    // background, in a plot view of the picture's own.
    virtual bool DrawPlot(const Measurement& doc, PictureFormat format, PictureSize size,
                          std::string& bytes, std::string& error) = 0;
    // The report page, as Print puts it on paper; `fileTitle` is the name the report shows, in
    // UTF-8.
    virtual bool DrawReport(const Measurement& doc, std::string_view fileTitle, std::string& bytes,
                            std::string& error) = 0;
};

// The settings every recording of a run over many starts from, read once before the first.
struct StartSettings {
    ExperimentHeader Header;
    korvelin::GraphSettings Graph;
    std::string Directory;   // where --write-settings of the window would go
    std::string Record = {}; // the settings record read, empty for the defaults
};

// Reads the settings a run starts from, as a single run reads them; on failure `error` says
// which file and why.
bool ReadStartSettings(const RunOptions& options, StartSettings& start, std::string& error);

// The settings record's name and its first value that the dialogs refuse, once the options
// have replaced the record's values they give; empty when all are accepted or the defaults
// stand. A run over many checks this once before the first recording.
std::optional<std::string> RefusedStartSettings(const RunOptions& options,
                                                const StartSettings& start);
std::string RefusedRecordMessage(const std::string& record, const std::string& value);
// Told of each result of a run as the window would have shown it, with the measurement as it
// stands at that moment: for comparing a run with the rows of the window's results log.
class ShownResultSink {
public:
    virtual ~ShownResultSink() = default;
    virtual void Shown(const Measurement& doc, const ShownResult& result) = 0;
    // Once every step has succeeded.
    virtual void Finished(const Measurement& doc) = 0;
};

// What a run shares with the other runs of the same command.
struct RunContext {
    const StartSettings* Start = nullptr; // null: the run reads the settings itself
    std::mutex* PictureLock = nullptr;    // held while the run draws a picture with Qt
    // The recording itself, when the caller holds it already: the run then reads no data
    // file, and DataFile only names it.
    const ExperimentData* Data = nullptr;
    // The hash of the recording when the caller has taken it: of the file Data was read
    // from, or of the file DataFile names.
    const std::string* DataSha256 = nullptr;
    // The ABF file of the recording, read once for all its sweeps of the run; null: the run
    // reads its sweep itself.
    const AbfReading* Abf = nullptr;
    // The same of an NWB file.
    const NwbReading* Nwb = nullptr;
    bool KeepDocument = false;        // the outcome keeps the evaluated measurement
    ShownResultSink* Shown = nullptr; // null: nobody asks
};

// What one recording's run came to.
struct RecordingOutcome {
    int Status = ExitOk;
    std::string Message;                           // the error, when Status is not ExitOk
    TextOrigin MessageStart = TextOrigin::Outside; // of the error's first words (see Failure)
    std::vector<std::string> Notes;   // what qualifies the results of a run that succeeded
    ResultRow Row;                    // the results of a run that succeeded, File and Status
                                      // left to the caller
    std::vector<std::string> Remarks; // what the row itself leaves out, for its status
    // The N conductances of --fourier in nS, which the spectrum table transforms.
    std::vector<double> FourierConductances;
    // The Fourier values of --fourier, one text each, in the order the result field shows
    // them: what the run prints after the average text.
    std::vector<std::string> FourierValues;
    std::string Printed;              // the standard output: the texts, outputs named "-"
    std::vector<OutputBytes> Outputs; // the files, to be written together
    std::optional<long long> Sweep;   // of an ABF recording, from 1, whether it succeeded or not
    std::string Channel;              // of an ABF recording, once chosen
    std::string CurrentSource;        // "file", "option" or "protocol", once known
    // The measurement as the run left it, when the context asked for it and the run succeeded.
    std::shared_ptr<const Measurement> Evaluated;
    // What the run came from, failed or not; StartRecord is empty when the settings could
    // not be read.
    korvelin::Provenance Provenance;
    std::optional<SettingsImage> StartRecord;
};

// Runs one recording; nothing is written yet.
RecordingOutcome RunRecording(const RunOptions& options, PictureWriter* pictures,
                              const RunContext& context);

// What an NWB file of a run holds of its recording: the header as read (before the options
// changed it), the file it names, and of an ABF or NWB file the sweep (from 0) and channel.
struct NwbSource {
    const ExperimentHeader& Header;
    const std::string& DataFile;
    std::size_t Sweep = 0;
    const std::string& Channel;
};

// The recording of a run that succeeded, with its evaluation, as an NWB file: the samples and
// conductances of `doc`, the outcome's row with its provenance and its settings record. False
// with `error` when the writer refuses it.
bool MakeEvaluatedNwb(const NwbSource& source, const Measurement& doc,
                      const RecordingOutcome& outcome, std::string& bytes, std::string& error);

// Sends what a run that succeeded prints to `out`, then puts its files in place together. On
// failure the outcome gets the error, and every file is as it was.
void DeliverOutcome(RecordingOutcome& outcome, std::ostream& out);

// What an exception that ended a run says, for a message: memory running out is said in
// words, not as the name of the exception.
std::string ExceptionReason(const std::exception& e);

// A recording's row: its results, or the message of its failure in the status, and where it
// came from.
ResultRow RowOf(const std::string& recording, const RecordingOutcome& outcome);

} // namespace korvelin
