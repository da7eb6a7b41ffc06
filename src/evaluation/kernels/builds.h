// The builds of the kernels, the choice among them, and the x87 redo of what a kernel marks.
// The only header the callers of the kernels include for them.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "evaluation/kernels/entries.h"

namespace korvelin {

// Which arithmetic forms the local slopes and the conductances. Every choice gives the same
// values, bit for bit: Best takes the widest build the processor has, a build's name that
// build where the processor has it (else the portable one), X87 the extended-precision steps
// alone (the reference the builds are checked against, never a kernel).
enum class SlopeArithmetic { Best, Avx512, Avx2, Portable, X87 };

} // namespace korvelin

namespace korvelin::kernels {

struct Build {
    const char* Name;           // as the tests name it
    SlopeArithmetic Arithmetic; // what asks for it by name
    bool Runs;                  // on this processor
    const Entries* Kernels;
};

// Every build, widest first; the last, the portable one, runs on every processor.
std::span<const Build> Builds();

// The build that runs for `arithmetic` (the portable one for X87).
const Build& BuildFor(SlopeArithmetic arithmetic);

// Calls redo(k) for each k in from .. to - 1 whose mark is not 0, in order, and stops with
// false at the first call that returns false. Marks are rare: eight are tested at once.
template <class Redo> bool RedoMarked(const std::uint8_t* marks, int from, int to, Redo redo) {
    int k = from;
    while (k < to) {
        std::uint64_t eight = 0;
        if (to - k >= 8 && (std::memcpy(&eight, marks + k, 8), eight == 0)) {
            k += 8;
            continue;
        }
        if (marks[k] != 0 && !redo(k)) {
            return false;
        }
        ++k;
    }
    return true;
}

} // namespace korvelin::kernels
