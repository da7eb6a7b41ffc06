// Sample: one item of the sample collection.
#pragma once

#include "numeric/real.h"

namespace korvelin {

struct Sample {
    Real Time;        // seconds
    Real Potential;   // volts
    Real Conductance; // siemens; 0 when loaded, written by the conductance computation
};

} // namespace korvelin
