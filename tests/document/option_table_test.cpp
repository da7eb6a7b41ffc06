// The option tables of the command-line tools: finding an entry and the lines of --help.
#include "document/option_table.h"

#include <gtest/gtest.h>

namespace korvelin {
namespace {

TEST(OptionTable, HelpLinesStandInTheirColumn) {
    struct Case {
        std::string_view Label, Help, Lines;
    };
    const Case cases[] = {
        {"--split", "", "  --split\n"},
        {"--every K", "keeps every K-th sample",
         "  --every K                  keeps every K-th sample\n"},
        // A label that fills its column still gets its space; a longer one pushes its first
        // line to the right, and the further lines stay in the column.
        {"--potential-range MIN MAX", "one\ntwo",
         "  --potential-range MIN MAX  one\n"
         "                             two\n"},
        {"--conductance-range MIN MAX", "one\ntwo",
         "  --conductance-range MIN MAX one\n"
         "                             two\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OptionHelpLines(c.Label, c.Help), c.Lines) << c.Label;
    }
}

struct Chosen {
    std::string Text;
};

std::string Keep(Chosen& o, const OptionValues& v, const OptionEntry<Chosen>& entry) {
    o.Text = std::string(entry.Name) + "=" + v[0];
    return {};
}

// An entry without a label (a short name beside its long one) is found but not listed, and
// the entries that are listed keep their table order.
TEST(OptionTable, EntriesAreFoundByNameAndListedInOrder) {
    using Entry = OptionEntry<Chosen>;
    constexpr Entry table[] = {
        {"-o", 1, Keep},
        {"--output", 1, Keep, "-o, --output FILE", "the file"},
        {"--quiet", 0, Keep, "--quiet", "no notes"},
    };
    const std::span<const Entry> entries(table);
    const Entry* found = FindOption(entries, "-o");
    ASSERT_NE(found, nullptr);
    Chosen chosen;
    EXPECT_EQ(found->Store(chosen, {"x"}, *found), "");
    EXPECT_EQ(chosen.Text, "-o=x");
    EXPECT_EQ(FindOption(entries, "--out"), nullptr);
    EXPECT_EQ(OptionHelp(entries, [](const Entry&) { return true; }),
              "  -o, --output FILE          the file\n"
              "  --quiet                    no notes\n");
    EXPECT_EQ(OptionHelp(entries, [](const Entry& e) { return e.Arity == 0; }),
              "  --quiet                    no notes\n");
}

} // namespace
} // namespace korvelin
