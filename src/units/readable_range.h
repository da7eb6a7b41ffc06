// Axis range texts chosen from a recording's own extent, for recordings brought in from other
// programs' files.
#pragma once

#include <optional>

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

} // namespace korvelin
