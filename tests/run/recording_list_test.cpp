// The output names of a run over many recordings.
#include "run/recording_list.h"

#include <gtest/gtest.h>

namespace korvelin {
namespace {

// A sweep's number has two digits at least, and all of its digits beyond that.
TEST(OutputName, NumbersSweepsWithTwoDigitsAtLeast) {
    const struct {
        std::size_t Sweep; // from 0
        const char* Name;
    } cases[] = {{0, "out/cell-s01.txt"},  {8, "out/cell-s09.txt"},   {9, "out/cell-s10.txt"},
                 {10, "out/cell-s11.txt"}, {99, "out/cell-s100.txt"}, {999, "out/cell-s1000.txt"}};
    for (const auto& c : cases) {
        EXPECT_EQ(OutputName("out/{name}.txt", Recording{"in/cell.abf", c.Sweep}), c.Name);
    }
    EXPECT_EQ(OutputName("{name}-{name}", Recording{"in/r.cpt", std::nullopt}), "r-r");
}

} // namespace
} // namespace korvelin
