// The main window's command table: every menu command, accelerator key, tool-button click and
// window event bound by number to its handler, in the order the window declares them.
#pragma once

#include <span>

namespace korvelin {

class MainWindow;

// Menu and accelerator command numbers; the tool buttons carry the numbers of their commands.
enum CommandNumber : int {
    CmOpen = 102,
    CmSave = 103,
    CmSaveAs = 104,
    CmPageSetup = 105,
    CmPrint = 106,
    CmConfigWrite = 107,
    CmExit = 108,
    CmTimeAxis = 201,
    CmPotentialAxis = 202,
    CmConductanceAxis = 203,
    CmAnalysis = 204,
    CmParameters = 205,
    CmDescription = 206,
    CmSweepChannel = 207, // the ABF recording's sweep and channel, appended to the Range menu
    CmAverageValues = 301,
    CmFourierAnalysis = 302,
    CmResultsLog = 303, // the results log, appended to the Options menu, and the key L
    CmGraphSetup = 401,
    CmHelpIndex = 501,
    CmAbout = 502,
    CmHelpKey = 701, // the F1 key; the window runs it as the help index
    // The sweeps of an ABF recording: Page Down, Page Up, Home and End.
    CmNextSweep = 801,
    CmPreviousSweep = 802,
    CmFirstSweep = 803,
    CmLastSweep = 804,
};

// Window events, numbered within the Message source.
enum WindowEvent : int {
    EvSize,
    EvActivate,
    EvLeftButtonDoubleClick,
    EvLeftButtonDown,
    EvRightButtonDown,
    EvMouseMove,
    EvRightButtonUp,
};

enum class CommandSource {
    Command, // menu item or accelerator key
    Control, // click on a tool button
    Message  // a window event
};

// What a handler is given. Commands and button clicks carry nothing; events carry the
// pointer position, the new client size, the right button's state or the activation cause.
struct WindowMessage {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool RightButtonHeld = false;
    bool ClickActivated = false;
};

using CommandHandler = void (MainWindow::*)(const WindowMessage&);

struct CommandEntry {
    CommandSource Source;
    int Number; // command number, button id, or WindowEvent
    CommandHandler Handler;
};

// The 31 entries in their declared order, then the results log's, the sweeps' and the
// sweep and channel dialog's.
std::span<const CommandEntry> CommandTable();

// The first entry bound to `number` from `source`, or nullptr.
const CommandEntry* FindCommand(CommandSource source, int number);

} // namespace korvelin
