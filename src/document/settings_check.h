// The values of a settings record judged by the rules of the dialogs that edit them, so that
// a damaged or zero-filled record is not taken for settings somebody chose.
#pragma once

#include <string>
#include <vector>

#include "document/graph_settings.h"

namespace korvelin {

// Every value of `settings` that its dialog would refuse, in the order of the dialogs'
// fields (resistance, reference points, analytical points, conductance range, axis parts),
// each as the dialog's message with the value: "Invalid value of resistance: \"\"". Empty
// when the dialogs accept them all. The time and potential ranges are not among them: every
// recording brings its own.
std::vector<std::string> RefusedSettingsValues(const GraphSettings& settings);

} // namespace korvelin
