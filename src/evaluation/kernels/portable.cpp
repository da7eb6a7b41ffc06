// The kernels on one double at a time: the same steps as the vector builds, in plain C++, for
// every processor.
#include "evaluation/kernels/entries.h"
#include "evaluation/kernels/scalar_lanes.h"

namespace korvelin::kernels {

extern const Entries PortableKernels = EntriesOf<ScalarLanes>();

} // namespace korvelin::kernels
