// The fixed split of a run's recordings into parts, and the note that names a part.
#include <gtest/gtest.h>

#include "run/table_shards.h"

namespace korvelin {
namespace {

// Files a..e, of which b has three sweeps and d two.
std::vector<Recording> Archive() {
    std::vector<Recording> recordings;
    for (const auto& [name, sweeps] :
         {std::pair{"a.cpt", 0}, {"b.abf", 3}, {"c.cpt", 0}, {"d.abf", 2}, {"e.cpt", 0}}) {
        if (sweeps == 0) {
            recordings.push_back({name, std::nullopt});
        }
        for (int s = 0; s < sweeps; ++s) {
            recordings.push_back({name, static_cast<std::size_t>(s)});
        }
    }
    return recordings;
}

TEST(ShardRange, PartsFollowEachOtherCoverAllAndKeepAFilesSweepsTogether) {
    const std::vector<Recording> recordings = Archive();
    for (int parts = 1; parts <= 8; ++parts) {
        std::size_t next = 0;
        for (int k = 1; k <= parts; ++k) {
            const auto [first, end] = ShardRange(recordings, {k, parts});
            EXPECT_EQ(first, next) << k << "/" << parts;
            ASSERT_LE(first, end);
            // No file is cut between two parts.
            if (first > 0 && first < recordings.size()) {
                EXPECT_NE(recordings[first].Path, recordings[first - 1].Path);
            }
            next = end;
        }
        EXPECT_EQ(next, recordings.size()) << parts;
    }
    // Five files into two parts: two files (a, b) and three, whatever their sweeps.
    EXPECT_EQ(ShardRange(recordings, {1, 2}), (std::pair<std::size_t, std::size_t>{0, 4}));
    EXPECT_EQ(ShardRange(recordings, {2, 2}), (std::pair<std::size_t, std::size_t>{4, 8}));
}

TEST(ShardChoice, ReadsKOfNAndRefusesTheRest) {
    ShardChoice shard;
    EXPECT_EQ(ReadShardChoice("--shard", "3/4", shard), "");
    EXPECT_EQ(shard.Part, 3);
    EXPECT_EQ(shard.Parts, 4);
    for (const char* wrong :
         {"0/4", "5/4", "4", "/4", "1/", "a/b", "+1/4", "1/4/", " 1/4", "1/100001", "-1/4"}) {
        ShardChoice unchanged{2, 2};
        EXPECT_NE(ReadShardChoice("--shard", wrong, unchanged), "") << wrong;
        EXPECT_EQ(unchanged.Part, 2) << wrong;
    }
}

TEST(PartNote, ReadsBackWhatItWritesAndNothingElse) {
    const std::string sha(64, 'a');
    const PartNote note{{2, 4}, sha, 200, std::string(64, 'b'), "1.0 abc", std::string(64, 'c')};
    const std::string text = PartNoteText(note);
    PartNote read;
    ASSERT_TRUE(ReadPartNote(text, read));
    EXPECT_EQ(PartNoteText(read), text);
    for (const std::string& wrong :
         {text.substr(0, text.size() - 1), text + "x\n", "part 5 of 4" + text.substr(11),
          std::string("part 1 of 4\nsplit ") + "xyz" + text.substr(text.find("\nrecordings")),
          std::string()}) {
        EXPECT_FALSE(ReadPartNote(wrong, read)) << wrong;
    }
}

} // namespace
} // namespace korvelin
