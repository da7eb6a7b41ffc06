// korvelin-make-cpt: reading one cell of a table as a number.
#pragma once

#include <string>
#include <string_view>

#include "numeric/real.h"

namespace korvelin::makecpt {

// Whether the cell holds a number of any kind, finite or not: it tells a row of column
// titles from a row of data.
bool LooksLikeNumber(std::string_view cell);

// Reads a finite number from a cell, scaled by 10^exponent. A comma is read as the decimal
// point when the cell holds no ".", as semicolon- and tab-separated exports of European
// programs write them ("-50,2"). On failure `why` says what is wrong with the cell, quoting it.
bool ReadNumberCell(std::string_view cell, int exponent, Real& value, std::string& why);

} // namespace korvelin::makecpt
