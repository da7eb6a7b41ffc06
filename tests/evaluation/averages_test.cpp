// Average values over the stretch between two picked points.
#include "evaluation/averages.h"

#include <gtest/gtest.h>

#include "evaluation/evaluation_fixtures.h"

namespace korvelin {
namespace {

using testing::DocumentWith;
using testing::R;

void SetPotentialAxis(Document& doc, const char* min, const char* max) {
    doc.PotentialRangeText() = RangeTexts{FixedText<21>(min), FixedText<21>(max)};
    doc.ParseAllRanges();
}

TEST(ComputeAverages, TwoAdjacentSamplesInEitherOrder) {
    // Means are the midpoints, deviations |x1 - x2| / sqrt 2: 1.414 mV and 0.707 nS.
    Document doc = DocumentWith({{0, 0.3L}, {1, 0.010L}, {2, 0.012L}});
    doc.Samples[1].Conductance = R(1e-9L);
    doc.Samples[2].Conductance = R(2e-9L);
    SetPotentialAxis(doc, "-100", "100 mV");
    EXPECT_EQ(ComputeAverages(doc, 1, 2), "11.0\xB1"
                                          "1.4 mV,  1.50\xB1"
                                          "0.71 nS");
    EXPECT_EQ(ComputeAverages(doc, 2, 1), ComputeAverages(doc, 1, 2));
}

TEST(ComputeAverages, ConstantStretchAndNegativeMean) {
    Document flat = DocumentWith({{0, 0.05L}, {1, 0.05L}, {2, 0.05L}, {3, 0.05L}});
    SetPotentialAxis(flat, "-100", "100 mV");
    EXPECT_EQ(ComputeAverages(flat, 3, 0), "50.0\xB1"
                                           "0.0 mV,  0.00\xB1"
                                           "0.00 nS");

    // An axis in volts with 4 decimals: a mean of -0.01234 V prints as -0.0123.
    Document negative = DocumentWith({{0, -0.01234L}, {1, -0.01234L}});
    SetPotentialAxis(negative, "-0.5", "0.5 V");
    EXPECT_EQ(ComputeAverages(negative, 0, 1), "-0.0123\xB1"
                                               "0.0000 V,  0.00\xB1"
                                               "0.00 nS");
}

TEST(ComputeAverages, NothingToCompute) {
    Document doc = DocumentWith({{0, 1e38L}, {1, 1e38L}, {2, 0}, {3, 0.001L}});
    EXPECT_EQ(ComputeAverages(doc, 1, 1), std::nullopt);  // the same sample
    EXPECT_EQ(ComputeAverages(doc, -1, 2), std::nullopt); // outside the samples
    EXPECT_EQ(ComputeAverages(doc, 1, 4), std::nullopt);
    EXPECT_EQ(ComputeAverages(doc, 2, 4), std::nullopt); // ends at the count
    EXPECT_EQ(ComputeAverages(doc, 0, 1), std::nullopt); // the sum is beyond a Real
    EXPECT_EQ(ComputeAverages(doc, 1, 2), std::nullopt); // so is a square
    EXPECT_NE(ComputeAverages(doc, 2, 3), std::nullopt);
}

} // namespace
} // namespace korvelin
