// The templates of the axis, analysis, parameters, graph setup and description dialogs.
#pragma once

#include "resources/resource_types.h"

namespace korvelin {

const DialogTemplate& TimeAxisTemplate();         // "TIME_AXIS"
const DialogTemplate& PotentialAxisTemplate();    // "POTENTIAL_AXIS"
const DialogTemplate& ConductanceAxisTemplate();  // "CONDUCTANCE_AXIS"
const DialogTemplate& AnalysisTemplate();         // "ANALYSIS"
const DialogTemplate& ParametersTemplate();       // "PARAMETERS"
const DialogTemplate& GraphSetupTemplate();       // "GRAPH_SETUP_P"
const DialogTemplate& DescriptionTemplate();      // "DESCRIPTION_1"
const DialogTemplate& MeasuringCurrentTemplate(); // "MEASURING_CURRENT"
const DialogTemplate& SweepChannelTemplate();     // "SWEEP_CHANNEL"

} // namespace korvelin
