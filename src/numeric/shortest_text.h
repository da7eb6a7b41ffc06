// The shortest decimal text of a stored value, for tables that other programs read back.
#pragma once

#include <string>

#include "numeric/real.h"

namespace korvelin {

// The decimal text with the fewest significant digits that reads back (as a double or an
// Extended, rounded to the nearest Real) to exactly `value`, e.g. "0.01", "-1.5e-09", "0".
// The form is the general one of C's "%g": fixed-point for moderate exponents, otherwise an
// exponent; "." is always the decimal point, whatever the user's locale.
std::string ShortestText(Real value);

} // namespace korvelin
