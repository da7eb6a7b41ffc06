// ShownResult: what one click in the plot showed the user, with the values behind it, so
// that a log of results can keep it after the status row has moved on.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "document/sample.h"
#include "evaluation/averages.h"
#include "evaluation/conductance.h"
#include "interaction/picking.h"

namespace korvelin {

// A picked sample whose values the status row shows.
struct ShownSample {
    int Index = 0;
    Sample Values;
    PointValueTexts Texts;
};

// The averages between two points, as the result field shows them.
struct ShownAverages {
    int First = 0;
    int Second = 0;
    AverageValues Values;
};

// A Fourier analysis: the result field ends on LastText, the text of slot N. Spectrum holds
// slots 1 .. 2N as the transform left them (the real part of F(k) at 2k, its imaginary part
// at 2k + 1, counted from 0), since the Document's buffer is overwritten by the next one.
struct ShownFourier {
    int First = 0;
    int Second = 0;
    int N = 0;
    std::string LastText;
    std::vector<Real> Spectrum;
    std::vector<double> Conductances =
        {}; // the N values transformed, in nS, for the spectrum table
};

// What a Ctrl+click computed at its pick: whether the reference table was rebuilt, and how
// the conductance run ended.
struct ShownConductanceRun {
    int Pick = 0;
    Sample PickValues; // before the run
    bool TableBuilt = false;
    ConductanceRunResult Run;
};

using ShownResult = std::variant<ShownSample, ShownAverages, ShownFourier, ShownConductanceRun>;

} // namespace korvelin
