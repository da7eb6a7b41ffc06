// ExperimentHeader: the 751-byte header of an experiment data file, which also opens the
// settings record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "numeric/fixed_text.h"
#include "numeric/real.h"
#include "units/units.h"

namespace korvelin {

struct ExperimentHeader {
    static constexpr std::size_t Size = 751;
    static constexpr int LineCount = 10;

    RangeTexts TimeRangeText;                         //   0: 2 x 21, "0" and "100 s"
    RangeTexts PotentialRangeText;                    //  42: 2 x 21, "-1" and "1 V"
    FixedText<21> CurrentText;                        //  84: 21, "1 uA"
    Real SamplingPeriod;                              // 105: 6, seconds, 0.01
    std::array<FixedText<64>, LineCount> HeaderLines; // 111 + 64 j: date, time of day,
                                                      // name, operator, six comment lines

    static ExperimentHeader Defaults();
    static ExperimentHeader Decode(const std::uint8_t* bytes); // reads Size bytes
    void Encode(std::uint8_t* bytes) const;                    // writes Size bytes

    friend bool operator==(const ExperimentHeader&, const ExperimentHeader&) = default;
};

} // namespace korvelin
