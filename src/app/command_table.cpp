// The command table as data.
#include "app/command_table.h"

#include <array>

#include "app/main_window.h"

namespace korvelin {

namespace {

using S = CommandSource;
using W = MainWindow;

// Binds pairs of source and number to MainWindow handlers, and FindCommand searches them from the
// top. The number alone is not a key: CmOpen stands here once as a menu command and once as a
// button click, with different handlers, and the window events count from 0 in their own source. A
// new entry needs the array size raised with it; too small a size does not compile, while too
// large a one leaves entries with a null handler.
const std::array<CommandEntry, 37> Table{{
    {S::Command, CmExit, &W::Exit},
    {S::Command, CmOpen, &W::OpenExperimentFile},
    {S::Command, CmSave, &W::SaveExport},
    {S::Command, CmSaveAs, &W::SaveExportAs},
    {S::Command, CmConfigWrite, &W::WriteSettingsFile},
    {S::Command, CmAnalysis, &W::ForwardToAnalysisButton},
    {S::Command, CmDescription, &W::ForwardToDescriptionButton},
    {S::Command, CmParameters, &W::ForwardToParametersButton},
    {S::Control, CmOpen, &W::OpenButtonClicked},
    {S::Control, CmSave, &W::SaveButtonClicked},
    {S::Control, CmPrint, &W::PrintButtonClicked},
    {S::Command, CmTimeAxis, &W::TimeAxis},
    {S::Command, CmPotentialAxis, &W::PotentialAxis},
    {S::Command, CmConductanceAxis, &W::ConductanceAxis},
    {S::Control, CmAnalysis, &W::Analysis},
    {S::Control, CmDescription, &W::Description},
    {S::Control, CmParameters, &W::Parameters},
    {S::Command, CmAverageValues, &W::ChooseAverageValues},
    {S::Command, CmFourierAnalysis, &W::ChooseFourierAnalysis},
    {S::Command, CmGraphSetup, &W::GraphSetup},
    {S::Message, EvSize, &W::SizeChanged},
    {S::Message, EvActivate, &W::Activated},
    {S::Message, EvLeftButtonDoubleClick, &W::LeftButtonDoubleClick},
    {S::Message, EvLeftButtonDown, &W::LeftButtonDown},
    {S::Message, EvRightButtonDown, &W::RightButtonDown},
    {S::Message, EvMouseMove, &W::MouseMove},
    {S::Message, EvRightButtonUp, &W::RightButtonUp},
    {S::Command, CmPageSetup, &W::PageSetup},
    {S::Command, CmPrint, &W::PrintReport},
    {S::Command, CmHelpIndex, &W::HelpIndex},
    {S::Command, CmAbout, &W::About},
    {S::Command, CmResultsLog, &W::ShowResultsLog},
    {S::Command, CmNextSweep, &W::NextSweep},
    {S::Command, CmPreviousSweep, &W::PreviousSweep},
    {S::Command, CmFirstSweep, &W::FirstSweep},
    {S::Command, CmLastSweep, &W::LastSweep},
    {S::Command, CmSweepChannel, &W::ChooseSweepAndChannel},
}};

} // namespace

// A view of the constant table, not a copy; it stays valid while the program runs.
std::span<const CommandEntry> CommandTable() {
    return Table;
}

// CmPrint from Command finds PrintReport, from Control PrintButtonClicked. CmHelpKey has no entry,
// so it gives nullptr, and callers must check before using the handler.
const CommandEntry* FindCommand(CommandSource source, int number) {
    for (const CommandEntry& entry : Table) {
        if (entry.Source == source && entry.Number == number) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace korvelin
