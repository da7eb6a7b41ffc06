// The recordings a run over many finds in the paths it is given, and their output names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run/recording_list.h"
#include "support/kit.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// The system reads a name only up to a NUL byte: "w\0" would name the folder w, and its
// subfolder "w\0/sub" the folder w again, below itself without end.
TEST(FindRecordings, RefusesAPathHoldingANulByteBeforeSearching) {
    const testing::TempDir temp;
    const fs::path& folder = temp.path();
    fs::create_directories(folder / "w" / "sub");
    std::ofstream(folder / "w" / "sub" / "a.cpt") << "x";
    const std::string w = (folder / "w").string();
    for (const std::string& path :
         {w + std::string(1, '\0'), w + "/sub/a.cpt" + std::string("\0.abf", 5)}) {
        std::vector<Recording> recordings;
        std::string error;
        EXPECT_FALSE(FindRecordings({(folder / "w").string(), path}, {}, recordings, error));
        EXPECT_EQ(error, "the path beginning \"" + path.substr(0, path.find('\0')) +
                             "\" holds a NUL byte, which no file name holds");
        EXPECT_TRUE(recordings.empty());
    }
}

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

// Outputs that would overwrite each other, or that a run over many cannot name, are refused
// before anything runs; a name each recording makes its own is accepted.
TEST(CheckOutputNames, RefusesOutputsThatWouldOverwriteEachOtherBeforeAnythingRuns) {
    const testing::TempDir temp;
    const std::string folder = temp.path().string();
    const std::vector<Recording> two = {{"in/a.cpt", std::nullopt}, {"in/b.cpt", std::nullopt}};
    const std::vector<Recording> sameNames = {{"in/a.cpt", std::nullopt},
                                              {"other/a.cpt", std::nullopt}};
    const struct {
        const char* Name;
        std::vector<Recording> Recordings;
        bool OverMany;
        std::string Export;
        std::optional<std::string> Table;
        std::string RefusalHolds; // empty: accepted
    } cases[] = {
        {"a name of each", two, true, folder + "/{name}.txt", folder + "/t.csv", ""},
        {"one recording alone", {two[0]}, false, folder + "/out.txt", std::nullopt, ""},
        {"no {name}", two, true, folder + "/out.txt", std::nullopt, "{name}"},
        {"the same name twice", sameNames, true, folder + "/{name}.txt", std::nullopt, "a.txt"},
        {"standard output", two, true, "-", std::nullopt, "-"},
        {"table over an output", two, true, folder + "/{name}.csv", folder + "/a.csv", "a.csv"},
        {"table in no folder", two, true, folder + "/{name}.txt", folder + "/none/t.csv", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RunOptions options;
        options.Export = c.Export;
        const std::string refusal = CheckOutputNames(options, c.Recordings, c.OverMany, c.Table);
        if (c.RefusalHolds.empty()) {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.RefusalHolds), std::string::npos) << refusal;
        }
    }
}

} // namespace
} // namespace korvelin
