// The choice of a build, and the x87 redo of what a kernel marks.
#include "evaluation/kernels/builds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvelin::kernels {
namespace {

// A build asked for by name is that build where the processor runs it, else the portable one,
// so that a test by name reaches it: AVX2 stays AVX2 on a processor with AVX-512. Best is the
// widest that runs, and X87 reaches no kernel (the portable one stands in).
TEST(BuildFor, EachBuildByNameBestAndX87) {
    const std::span<const Build> builds = Builds();
    ASSERT_FALSE(builds.empty());
    EXPECT_EQ(std::string(builds.back().Name), "Portable");
    EXPECT_TRUE(builds.back().Runs);
    const Build* widest = nullptr;
    for (const Build& build : builds) {
        const std::string expected = build.Runs ? build.Name : "Portable";
        EXPECT_EQ(BuildFor(build.Arithmetic).Name, expected) << build.Name;
        if (widest == nullptr && build.Runs) {
            widest = &build;
        }
    }
    EXPECT_EQ(&BuildFor(SlopeArithmetic::Best), widest);
    EXPECT_EQ(std::string(BuildFor(SlopeArithmetic::X87).Name), "Portable");
}

// Marks on both sides of every eight-byte step, with the range cut inside them; a redo that
// returns false ends the walk there.
TEST(RedoMarked, VisitsTheMarksInRangeInOrderAndStops) {
    std::vector<std::uint8_t> marks(40, 0);
    for (const int k : {0, 7, 8, 15, 16, 21, 23, 39}) {
        marks[k] = 1;
    }
    struct Case {
        int From, To, StopAt;
        std::vector<int> Visited;
        bool Completed;
    };
    const Case cases[] = {
        {0, 40, -1, {0, 7, 8, 15, 16, 21, 23, 39}, true},
        {1, 39, -1, {7, 8, 15, 16, 21, 23}, true},
        {8, 16, -1, {8, 15}, true},
        {1, 40, 15, {7, 8, 15}, false},
        {24, 39, -1, {}, true},
    };
    for (const Case& c : cases) {
        std::vector<int> visited;
        const bool completed = RedoMarked(marks.data(), c.From, c.To, [&](int k) {
            visited.push_back(k);
            return k != c.StopAt;
        });
        EXPECT_EQ(visited, c.Visited) << c.From << " .. " << c.To;
        EXPECT_EQ(completed, c.Completed) << c.From << " .. " << c.To;
    }
}

} // namespace
} // namespace korvelin::kernels
