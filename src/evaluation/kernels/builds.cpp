// The one choice of a build: the table of builds with the processor's check of each.
#include "evaluation/kernels/builds.h"

namespace korvelin::kernels {

// Each defined in its own instruction-set file.
extern const Entries Avx512Kernels;
extern const Entries Avx2Kernels;
extern const Entries PortableKernels;

std::span<const Build> Builds() {
    // Before any check: this may run in a static constructor, ahead of the one that would
    // set the checks up.
    [[maybe_unused]] static const bool checkable = (__builtin_cpu_init(), true);
    static const Build builds[] = {
        {"Avx512", SlopeArithmetic::Avx512, __builtin_cpu_supports("avx512f") != 0, &Avx512Kernels},
        {"Avx2", SlopeArithmetic::Avx2,
         __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0, &Avx2Kernels},
        {"Portable", SlopeArithmetic::Portable, true, &PortableKernels},
    };
    return builds;
}

const Build& BuildFor(SlopeArithmetic arithmetic) {
    const std::span<const Build> builds = Builds();
    for (const Build& build : builds) {
        if (build.Runs && (arithmetic == SlopeArithmetic::Best || arithmetic == build.Arithmetic)) {
            return build;
        }
    }
    return builds.back();
}

} // namespace korvelin::kernels
