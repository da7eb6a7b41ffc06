// Tests that run once for every build of the kernels, each under the build's name; a build
// the processor lacks is skipped, so that the list of tests is the same on every machine.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "evaluation/kernels/builds.h"

namespace korvelin::kernels {

inline void PrintTo(const Build& build, std::ostream* out) {
    *out << build.Name;
}

// The fixture of such a test: Arithmetic() asks for its build by name.
class EachBuild : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        if (!GetParam().Runs) {
            GTEST_SKIP() << "this processor does not run the " << GetParam().Name << " build";
        }
    }
    SlopeArithmetic Arithmetic() const { return GetParam().Arithmetic; }
};

} // namespace korvelin::kernels

// Instantiates the TEST_P tests of `Suite`, a class derived from EachBuild, for every build.
#define KORVELIN_FOR_EACH_BUILD(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Builds, Suite, ::testing::ValuesIn(::korvelin::kernels::Builds()),                         \
        [](const ::testing::TestParamInfo<::korvelin::kernels::Build>& info) {                     \
            return std::string(info.param.Name);                                                   \
        })
