// MainWindow: the program's one top-level window. It owns the Document, the plot's pens and
// the child controls, and turns menu commands, accelerator keys, tool-button clicks and mouse
// events into handler calls through the command table. The handlers are thin: the work is
// done by the core (files, evaluation, units, dialog rules) and the plot.
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_table.h"
#include "app/shown_sweeps.h"
#include "document/document.h"
#include "interaction/shown_result.h"
#include "plot/plot.h"
#include "results/results_log.h"
#include "run/window_options.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QPushButton;

namespace korvelin {

class Canvas;
class PrintDialogRec;
enum class ReadResult;
class ResultsWindow;
class Surface;

class MainWindow final : public QMainWindow {
public:
    MainWindow();
    ~MainWindow() override;

    Document& Doc() { return document_; }
    const PlotPens& Pens() const { return pens_; }
    PlotState& CurveState() { return plotState_; }
    // Whoever changes the samples of Doc() calls this before the next paint: the extremes
    // that a long recording's paint keeps are then built afresh from them.
    void SamplesChanged() { curveExtents_.Forget(); }
    Surface& ClientSurface() { return *surface_; }
    QLabel* StatusField(int id) const;
    QPushButton* ToolButton(int id) const;
    QAction* MenuAction(int command) const;

    // Runs the handler that the command table binds to `number` from `source`; false when
    // there is none.
    bool Dispatch(CommandSource source, int number, const WindowMessage& message = {});
    // Called with every dispatch that found a handler, before it runs (tests watch it).
    std::function<void(CommandSource, int)> OnDispatch;

    // Paints the whole plot at once on the surface and shows it.
    void RedrawNow();
    // Sets a status field from an ANSI text and shows it at once.
    void SetStatusText(int id, std::string_view ansi);

    // Opens the recording at `path` as File > Open does once the file is chosen: the same
    // steps, the same messages. For a file named at start or dropped on the window.
    void OpenRecording(const std::filesystem::path& path);

    // Adds the result a click has just shown to the results log, as its newest row.
    void AddResult(const ShownResult& result);
    const ResultsLog& Results() const { return resultsLog_; }
    ResultsWindow& ResultsLogWindow() const { return *resultsWindow_; }

    // --- Handlers bound in the command table ---------------------------------------------
    void Exit(const WindowMessage&);
    void OpenExperimentFile(const WindowMessage&);
    void SaveExport(const WindowMessage&);
    void SaveExportAs(const WindowMessage&);
    void WriteSettingsFile(const WindowMessage&);
    void ForwardToAnalysisButton(const WindowMessage&);
    void ForwardToDescriptionButton(const WindowMessage&);
    void ForwardToParametersButton(const WindowMessage&);
    void OpenButtonClicked(const WindowMessage& message);
    void SaveButtonClicked(const WindowMessage& message);
    void PrintButtonClicked(const WindowMessage& message);
    void TimeAxis(const WindowMessage&);
    void PotentialAxis(const WindowMessage&);
    void ConductanceAxis(const WindowMessage&);
    void Analysis(const WindowMessage&);
    void Description(const WindowMessage&);
    void Parameters(const WindowMessage&);
    void ChooseAverageValues(const WindowMessage&);
    void ChooseFourierAnalysis(const WindowMessage&);
    void GraphSetup(const WindowMessage&);
    void SizeChanged(const WindowMessage& message);
    void Activated(const WindowMessage& message);
    void LeftButtonDoubleClick(const WindowMessage& message);
    void LeftButtonDown(const WindowMessage& message);
    void RightButtonDown(const WindowMessage& message);
    void MouseMove(const WindowMessage& message);
    void RightButtonUp(const WindowMessage& message);
    void PageSetup(const WindowMessage&);
    void PrintReport(const WindowMessage&);
    void HelpIndex(const WindowMessage&);
    void About(const WindowMessage&);
    void ShowResultsLog(const WindowMessage&);
    void NextSweep(const WindowMessage&);
    void PreviousSweep(const WindowMessage&);
    void FirstSweep(const WindowMessage&);
    void LastSweep(const WindowMessage&);
    void ChooseSweepAndChannel(const WindowMessage&);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateChildControls();
    void CreateMenu();
    void CreateAccelerators();
    void ConnectSurface();
    void SetUpWindow();
    void SayRefusedSettings();
    void SetEvaluationOption(std::int16_t option);
    void RebuildPens();
    void PaintPlot(Canvas& canvas);
    void ClearValueFields();
    void WriteExportFile();
    bool RunTimeAxis();
    bool RunPotentialAxis();
    bool RunConductanceAxis();
    void ShowMessages(const std::vector<int>& codes);
    void SetFileDialogDir(const std::string& directory);
    void LoadRecording(const std::filesystem::path& path, const std::string& title);
    // Opens an ABF or NWB file at the first sweep of the channel it opens at.
    void LoadSweepsRecording(const std::filesystem::path& path);
    // Shows sweep `sweep` (from 0) of the channel shown, with the axis ranges kept; false
    // when there is no such other sweep or it cannot be read (the user is told).
    bool ShowSweep(std::size_t sweep);
    // The same for `sweep` of `channel`; false also when both are the ones shown.
    bool ShowSweepOf(std::size_t sweep, std::size_t channel);
    // The sweep and channel item is greyed unless a recording of sweeps is shown.
    void EnableSweepChannelItem();
    // Shows `data`, a sweep of sweeps_; with `keepRanges` the axis ranges stay as they are.
    void ShowSweepData(ExperimentData&& data, bool keepRanges);
    // Sets the measuring current of a Ctrl+click at sample `index` of the sweep shown: the
    // file's (its protocol's, its bias current), else the one given for the file, else one
    // the user is asked for with the reason. False when the user cancels.
    bool TakeSweepCurrent(int index);
    // Asks for the current, saying `reason`, until a current is given; false on Cancel.
    bool AskSweepCurrent(std::string reason);
    void ShowFileError(const std::filesystem::path& path, const std::string& reason);
    void ShowReadFailure(ReadResult result, const std::string& fileName, const std::string& reason);

    Document document_;
    PlotPens pens_;
    PlotState plotState_;
    CurveExtents curveExtents_;
    WindowMessage forwardMessage_;
    std::unique_ptr<PrintDialogRec> printDialogRec_; // the print dialog's choices, kept
    Surface* surface_ = nullptr;
    std::map<int, QLabel*> statusFields_;
    std::map<int, QPushButton*> toolButtons_;
    std::map<int, QAction*> menuActions_;
    // The file dialogs' directory in full. GraphSettings.FileDialogDir keeps it for the next
    // start only when it fits its 67 ANSI characters, and is empty otherwise, so a cut path
    // never names a wrong directory.
    std::string fileDialogDir_;
    // The export file chosen last in Save as; Save writes there.
    std::filesystem::path exportPath_;
    // Every result shown, kept apart from the Document so that redraws, zooms and other
    // recordings leave it; each row names the recording it came from (UTF-8 path).
    ResultsLog resultsLog_;
    ResultsWindow* resultsWindow_ = nullptr;
    std::string recordingPath_;
    // The ABF or NWB file shown, when the recording is one of its sweeps.
    std::optional<ShownSweeps> sweeps_;
    // What each logged result came from: the recording, the start settings, the options.
    LogProvenance logProvenance_;
};

} // namespace korvelin
