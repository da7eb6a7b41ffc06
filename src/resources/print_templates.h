// The templates of the print job's abort dialog and of the page setup dialog.
#pragma once

#include "resources/resource_types.h"

namespace korvelin {

const DialogTemplate& PrintAbortTemplate(); // "PIABORT"
const DialogTemplate& PageSetupTemplate();  // "PAGE_SETUP"

} // namespace korvelin
