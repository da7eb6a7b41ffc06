// Must not compile: evaluation links no room above it, so files/ is not on its include path.
// Its own header comes first, so that the include path itself is shown to work.
#include "evaluation/averages.h"

#include "files/cpt/experiment_file.h"
