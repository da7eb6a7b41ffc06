// FixedText: what Set keeps of a text, the empty view without storage included.
#include "numeric/fixed_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace korvelin {
namespace {

TEST(FixedText, SetKeepsTheFirstCharactersUpToAZero) {
    using namespace std::string_view_literals;
    const struct {
        std::string_view Given;
        std::string_view Kept;
    } cases[] = {
        {std::string_view(), ""}, // a view with no storage behind it
        {""sv, ""},
        {"abc"sv, "abc"},
        {"ab\0cd"sv, "ab"},
        {"abcdefgh"sv, "abcde"},
    };
    for (const auto& c : cases) {
        FixedText<6> text("zzzzz");
        text.Set(c.Given);
        EXPECT_EQ(text.View(), c.Kept) << c.Given;
    }
}

} // namespace
} // namespace korvelin
