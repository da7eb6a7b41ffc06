// Every shipped vector run through korvelin-batch: standard output and export byte for byte.
#include <gtest/gtest.h>

#include "batch_process.h"

namespace korvelin::batch_test {
namespace {

TEST(BatchVectors, OutputAndExportMatchByteForByte) {
    const std::vector<Vector> vectors = Manifest();
    ASSERT_GE(vectors.size(), 15u);
    for (const Vector& vector : vectors) {
        SCOPED_TRACE(vector.Name);
        const fs::path directory = FreshDirectory();
        // A vector with a settings record starts from it, as the window started there would.
        if (fs::exists(Fixture(vector.Name + ".ini"))) {
            fs::copy_file(Fixture(vector.Name + ".ini"), directory / "korvelin.ini");
        }
        const ToolRun run = RunTool(ArgumentsFor(vector, directory), directory);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, ReadAll(Fixture(vector.Name + ".out")));
        EXPECT_EQ(ReadAll(directory / (vector.Name + ".txt")),
                  ReadAll(Fixture(vector.Name + ".txt")));
    }
}

} // namespace
} // namespace korvelin::batch_test
