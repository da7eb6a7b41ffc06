// Helpers of the korvelin-make-cpt tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "convert.h"
#include "files/cpt/experiment_file.h"
#include "numeric/real.h"
#include "units/units.h"

namespace korvelin::makecpt::testing {

// The Real that a number text in base units reads as, to compare samples with.
inline Real R(const char* text) {
    Real value;
    EXPECT_TRUE(ReadNumber(text, value)) << text;
    return value;
}

// A conversion with the recording of each file it makes.
struct Made {
    bool Ok = false;
    Conversion Result;
    std::string Error;
    std::vector<ExperimentData> Data; // each file decoded again, or an NWB output's recording
};

// `made` with Data filled from its files.
inline Made Decoded(Made made) {
    for (const OutputFile& file : made.Result.Files) {
        ExperimentData data;
        if (file.Data) {
            data = *file.Data;
        } else {
            EXPECT_EQ(DecodeExperimentFile(file.Bytes, data), ReadResult::Ok) << file.Path;
        }
        made.Data.push_back(std::move(data));
    }
    return made;
}

} // namespace korvelin::makecpt::testing
