// Helpers of the korvelin-make-cpt tests.
#pragma once

#include <gtest/gtest.h>

#include "numeric/real.h"
#include "units/units.h"

namespace korvelin::makecpt::testing {

// The Real that a number text in base units reads as, to compare samples with.
inline Real R(const char* text) {
    Real value;
    EXPECT_TRUE(ReadNumber(text, value)) << text;
    return value;
}

} // namespace korvelin::makecpt::testing
