// The options of a run that decide what its row holds, as one line of text that a POSIX
// shell reads back into the same words, and that line read back into options. The outputs
// (--export, --plot ...) and the settings file are left out: the row names its settings by
// their hash, and running the line again writes nothing.
#pragma once

#include <string>
#include <string_view>

#include "run/run_options.h"

namespace korvelin {

// `text` as one word of a POSIX shell: as it stands when it holds only letters, digits and
// _@%+=:,./- (and is not empty), else in single quotes, each quote written as '\''.
std::string ShellQuoted(std::string_view text);

// The options of `options` that change its row, in the order the run applies them, each
// value quoted: "--reference-points 51 --evaluate 1150 --average 1400 2900". An ABF
// recording's begin with what is read of it: --channel (when given), --sweep (from 1) and
// --every (when not 1).
std::string OptionsText(const RunOptions& options);

// Reads a line of OptionsText back, splitting words as a POSIX shell does (blanks, single
// and double quotes, backslashes; no expansions). Only the options OptionsText writes are
// taken, each once. On failure returns false with the reason in `error` and leaves
// `options` as it was.
bool ReadOptionsText(std::string_view text, RunOptions& options, std::string& error);

} // namespace korvelin
