// ComputeFourier: a radix-2 complex FFT of the conductance that follows the first picked
// point, in nanosiemens, in the analysis's FourierBuffer.
#pragma once

#include <string>
#include <vector>

#include "document/document.h"

namespace korvelin {

inline constexpr int MaxFourierLength = 2048;

// The number of complex points N: the largest power of two not above |second - first|, at
// most 2048, and never more than the samples that follow the first point (0 when none does,
// or when the points are equal or outside the samples).
int FourierLength(int first, int second, int count);

// Loads slot i = 1 .. N of doc.FourierBuffer with the conductance of sample first + i times
// 10^9 and sets slots N + 1 .. 2N to 0, then transforms slots 1 .. 2N in place as N complex
// points (real part in the odd slot), forward (e^(+2 pi i k m / N)), unnormalised, by bit
// reversal and Danielson-Lanczos butterflies whose twiddle recurrence is kept in doubles and
// whose slots and temporaries are stored as Reals.
//
// Returns the texts of slots 1 .. N in the 23-character exponent form, in slot order (the
// result field shows them in turn and ends on slot N). Empty when N is 0, or when a value
// does not fit a Real.
std::vector<std::string> ComputeFourier(Measurement& doc, int first, int second);

} // namespace korvelin
