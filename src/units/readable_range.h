// Axis range texts chosen from a recording's own extent, for recordings brought in from other
// programs' files.
#pragma once

#include <optional>
#include <string>

#include "numeric/extended.h"
#include "units/units.h"

namespace korvelin {

enum class Quantity { Time, Potential };

// Range texts that hold every value from `low` to `high` (base units), rounded outward to a
// step of 1, 10, 100 ... in a unit in which the larger end lies between 1 and 1000: "0" and
// "3 s", "-60" and "-10 mV". The axis decimals follow the larger typed number and drop by one
// at each power of ten, so a step is refined once more when rounding up would reach the next
// power of ten that the data does not reach ("9.5 s" keeps four time decimals, "10 s" only
// three). The step never goes below the third digit of the larger end. A constant value gets
// one step on either side. Nullopt when both ends are 0.
std::optional<RangeTexts> ReadableRange(Extended low, Extended high, Quantity quantity);

// A step of the times with six significant digits: the differences of stored times carry
// their last bits, which say nothing ("0.002", not 0.002000000000001).
std::string StepText(Extended step);

// The mean step of the times, rounded to six significant digits: times written with a few
// decimals give back the period they were sampled with ("0.001", not 0.00100000000003), and
// the part of a step that the rounding leaves out is far below what 16379 samples add up.
Extended RoundedStep(Extended step);

} // namespace korvelin
