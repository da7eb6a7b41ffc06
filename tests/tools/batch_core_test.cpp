// korvelin-batch against the core operations the window calls: each option gives what the
// same dialog, command or click gives, and the order on the command line does not matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "batch_process.h"
#include "core_reference.h"
#include "document/dialog_rules.h"
#include "document/settings_file.h"
#include "evaluation/averages.h"
#include "evaluation/fourier.h"
#include "files/text_export.h"

namespace korvelin::batch_test {
namespace {

using Arguments = std::vector<std::string>;

// Encodes the document's header and graph settings as they stand at the call, so it belongs after
// the click whose effect the comparison is to include. The string is built from iterators, so zero
// bytes in the image stay in and it can be compared whole with what ReadAll gives.
std::string SettingsBytes(const Document& doc) {
    const SettingsImage image = EncodeSettings(doc.Header, doc.GraphSettings);
    return std::string(image.begin(), image.end());
}

// Turns the core's single-byte plus-minus sign (B1) into its UTF-8 pair (C2 B1), the form the tool
// prints. No other byte is converted, so a text with further characters above 7F would need more
// than this.
std::string Utf8(std::string ansi) {
    for (std::size_t at = ansi.find('\xB1'); at != std::string::npos; at = ansi.find('\xB1', at)) {
        ansi.replace(at, 1, "\xC2\xB1");
        // Steps past the pair just written, whose second byte is B1 itself. With the sign at 6,
        // the pair fills 6 and 7 and the search goes on from 8; going on from 6 or 7 would find
        // the same B1 again and never end.
        at += 2;
    }
    return ansi;
}

// A settings record as a laboratory would keep it: other analysis values, another
// conductance range, Fourier chosen, and header texts that the data file replaces.
SettingsImage LaboratorySettings() {
    // Fields not set below keep the defaults of GraphSettings.
    GraphSettings g;
    g.ResistanceText.Set("2.5 G");
    g.ReferencePoints = 11;
    g.AnalyticalPoints = 5;
    g.ConductanceRangeText = {FixedText<21>("0"), FixedText<21>("50 nS")};
    g.EvaluationOption = EvaluateFourier;
    ExperimentHeader h = ExperimentHeader::Defaults();
    h.TimeRangeText = {FixedText<21>("0"), FixedText<21>("3 min")};
    return EncodeSettings(h, g);
}

void WriteSettingsFile(const fs::path& path, const SettingsImage& image) {
    WriteAll(path, std::string(image.begin(), image.end()));
}

// The same record reaches both sides, as a file through --settings and as an image through Opened,
// and the export and the written settings must then agree byte for byte.
TEST(BatchAgainstCore, SettingsRecordEvaluationExportAndConfigWrite) {
    const fs::path dir = FreshDirectory();
    WriteSettingsFile(dir / "lab.ini", LaboratorySettings());
    const ToolRun run = RunTool({"--settings", "lab.ini", "--evaluate", "97", "--export", "out.txt",
                                 "--write-settings", "out.ini", Fixture("random_0.cpt").string()},
                                dir);
    ASSERT_EQ(run.Status, 0) << run.Err;

    const auto doc = Opened("random_0.cpt", LaboratorySettings());
    // The click comes before both comparisons because the export and the settings are built from
    // the document it leaves. Its sample is the one given to --evaluate.
    CtrlClick(*doc, 97);
    EXPECT_EQ(ReadAll(dir / "out.txt"), BuildExportText(*doc));
    EXPECT_EQ(ReadAll(dir / "out.ini"), SettingsBytes(*doc));
    // The record carries the analysis values the random_0 vector types into its dialogs.
    EXPECT_EQ(ReadAll(dir / "out.txt"), ReadAll(Fixture("random_0.txt")));
}

// Three runs share one directory that always holds korvelin.ini, so only the options decide which
// settings each run starts from.
TEST(BatchAgainstCore, StartsFromTheCurrentDirectorysSettingsUnlessGivenOthers) {
    const fs::path dir = FreshDirectory();
    WriteSettingsFile(dir / "korvelin.ini", LaboratorySettings());
    WriteSettingsFile(dir / "defaults.ini", EncodeSettings(ExperimentHeader::Defaults(), {}));
    const Arguments common = {"--evaluate", "97", "--export", "out.txt",
                              Fixture("random_0.cpt").string()};

    // No settings option here: the tool has to find korvelin.ini in the directory it is run in.
    ASSERT_EQ(RunTool(common, dir).Status, 0);
    const auto lab = Opened("random_0.cpt", LaboratorySettings());
    CtrlClick(*lab, 97);
    EXPECT_EQ(ReadAll(dir / "out.txt"), BuildExportText(*lab));

    Arguments withDefaults = common;
    withDefaults.insert(withDefaults.begin(), {"--settings", "defaults.ini"});
    ASSERT_EQ(RunTool(withDefaults, dir).Status, 0);
    const auto defaults = Opened("random_0.cpt");
    CtrlClick(*defaults, 97);
    EXPECT_EQ(ReadAll(dir / "out.txt"), BuildExportText(*defaults));
    // Guards the comparisons around it: if both records gave the same export, they would pass
    // whichever settings the tool had read.
    EXPECT_NE(BuildExportText(*defaults), BuildExportText(*lab));

    // --no-settings passes over the korvelin.ini that lies there.
    fs::remove(dir / "out.txt");
    Arguments withoutSettings = common;
    withoutSettings.insert(withoutSettings.begin(), "--no-settings");
    ASSERT_EQ(RunTool(withoutSettings, dir).Status, 0);
    // The run before exported this same expected text, so the comparison shows something only
    // because out.txt was removed first.
    EXPECT_EQ(ReadAll(dir / "out.txt"), BuildExportText(*defaults));
}

// Each case states one change twice, as command-line options and as the texts typed into the
// dialogs. The tool takes the first form and the core's Apply functions the second, and both
// outputs must match.
TEST(BatchAgainstCore, AnalysisAndParametersOptionsActAsTheirDialogs) {
    struct Case {
        Arguments Options;
        AnalysisTexts Analysis;
        ParametersTexts Parameters;
    };
    // Gives the texts the dialogs would show for the freshly opened file. A case overwrites only
    // what its options name, so the other fields are applied with the values they already had.
    const auto fromDefaults = [] {
        const auto doc = Opened("random_1.cpt");
        return std::pair{AnalysisTextsFrom(*doc), ParametersTextsFrom(*doc)};
    };
    std::vector<Case> cases;
    {
        auto [analysis, parameters] = fromDefaults();
        analysis.ReferencePoints.Set("$F"); // the whole-number rule: hexadecimal 15
        analysis.AnalyticalPoints.Set("+8");
        analysis.Resistance.Set("800 Mohm");
        cases.push_back(
            {{"--reference-points", "$F", "--analytical-points", "+8", "--resistance", "800 Mohm"},
             analysis,
             parameters});
    }
    {
        auto [analysis, parameters] = fromDefaults();
        parameters.Time = {FixedText<21>("500 ms"), FixedText<21>("3 s")};
        // Only the second text carries a unit. Both routes get the pair as typed, so they must
        // also agree on how the bare number is read.
        parameters.Potential = {FixedText<21>("-500"), FixedText<21>("500 mV")};
        parameters.Conductance = {FixedText<21>("0"), FixedText<21>("0.8 nS")};
        cases.push_back({{"--time-range", "500 ms", "3 s", "--potential-range", "-500", "500 mV",
                          "--conductance-range", "0", "0.8 nS"},
                         analysis,
                         parameters});
    }
    {
        // A text of exactly the 20 characters the dialog's edit takes.
        auto [analysis, parameters] = fromDefaults();
        parameters.Time = {FixedText<21>("0"), FixedText<21>("100.00000000000000 s")};
        cases.push_back({{"--time-range", "0", "100.00000000000000 s"}, analysis, parameters});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options.front());
        // A new directory for each case, so that no output of an earlier case can stand in for a
        // missing one.
        const fs::path dir = FreshDirectory();
        Arguments arguments = c.Options;
        arguments.insert(arguments.end(),
                         {"--evaluate", "104", "--export", "out.txt", "--write-settings", "out.ini",
                          Fixture("random_1.cpt").string()});
        ASSERT_EQ(RunTool(arguments, dir).Status, 0);

        const auto doc = Opened("random_1.cpt");
        // Both calls must return empty and come before the click, since the evaluation uses the
        // analysis values the document holds at that moment.
        EXPECT_TRUE(ApplyAnalysis(*doc, c.Analysis).empty());
        EXPECT_TRUE(ApplyParameters(*doc, c.Parameters).empty());
        CtrlClick(*doc, 104);
        EXPECT_EQ(ReadAll(dir / "out.txt"), BuildExportText(*doc));
        EXPECT_EQ(ReadAll(dir / "out.ini"), SettingsBytes(*doc));
    }
}

// --current stands for the recording's own: the results are those of its header holding it.
TEST(BatchAgainstCore, TheCurrentGivenReplacesTheRecordings) {
    const fs::path dir = FreshDirectory();
    ASSERT_EQ(RunTool({"--current", "-50 pA", "--evaluate", "104", "--export", "out.txt",
                       "--write-settings", "out.ini", Fixture("random_1.cpt").string()},
                      dir)
                  .Status,
              0);
    const auto doc = Opened("random_1.cpt");
    // Set directly in the header, without a dialog, and before the click so that the evaluation
    // uses it. The settings are encoded from this header too, so out.ini is compared with the
    // replaced current in place.
    doc->Header.CurrentText.Set("-50 pA");
    CtrlClick(*doc, 104);
    EXPECT_EQ(ReadAll(dir / "out.txt"), BuildExportText(*doc));
    EXPECT_EQ(ReadAll(dir / "out.ini"), SettingsBytes(*doc));
}

TEST(BatchAgainstCore, AveragesAndFourierValuesAreTheCores) {
    const auto doc = Opened("minutes_600.cpt");
    // One click serves all the pairs, while the tool opens the file and evaluates anew in each
    // run.
    CtrlClick(*doc, 595);
    // Either order of the points, adjacent points, a long stretch, and a second point before
    // a first one so near the end that fewer samples follow it than the distance asks for.
    const std::pair<int, int> pairs[] = {{235, 338}, {338, 235}, {0, 1}, {0, 599}, {590, 100}};
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(std::to_string(first) + " " + std::to_string(second));
        const std::string a = std::to_string(first);
        const std::string b = std::to_string(second);
        // The points are passed in the order of the pair, not sorted, so {338, 235} tests the
        // reversed order in both options.
        const ToolRun run = RunTool({"--evaluate", "595", "--average", a, b, "--fourier", a, b,
                                     Fixture("minutes_600.cpt").string()},
                                    FreshDirectory());
        ASSERT_EQ(run.Status, 0) << run.Err;
        // The expected output is the averages line, then one line for each Fourier value. value()
        // throws if the core gives no averages, which fails the test instead of comparing with an
        // empty line.
        std::string expected = Utf8(ComputeAverages(*doc, first, second).value()) + "\n";
        for (const std::string& value : ComputeFourier(*doc, first, second)) {
            expected += value + "\n";
        }
        EXPECT_EQ(run.Out, expected);
    }
}

TEST(BatchOptionOrder, AnyOrderOnTheCommandLineGivesTheSameOutputs) {
    // Options whose order of application matters: the ranges apply after the file's header,
    // the evaluation before the averages and the export, the analysis values before it.
    const std::vector<Arguments> groups = {
        {"--resistance", "2.5 G"},
        {"--reference-points", "5"},
        {"--analytical-points", "3"},
        {"--time-range", "0", "2 s"},
        {"--potential-range", "-150", "50 mV"},
        {"--conductance-range", "0", "50 nS"},
        {"--evaluate", "51"},
        {"--average", "25", "53"},
        {"--fourier", "51", "66"},
        {"--export", "out.txt"},
        {"--write-settings", "out.ini"},
        {Fixture("random_2.cpt").string()},
    };
    // Indices into groups are permuted, not single arguments, so an option always keeps its
    // operands right behind it.
    std::vector<std::size_t> order(groups.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::optional<ToolRun> first;
    std::string export0;
    std::string settings0;
    // The fixed seed makes the shuffled orders repeat from run to run with the same standard
    // library.
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        // Round 0 runs the groups as listed, round 1 reversed, with the file first and
        // --resistance last, and rounds 2 to 4 each shuffle the order left by the round before.
        if (round == 1) {
            std::reverse(order.begin(), order.end());
        } else if (round > 1) {
            std::shuffle(order.begin(), order.end(), random);
        }
        Arguments arguments;
        for (const std::size_t i : order) {
            arguments.insert(arguments.end(), groups[i].begin(), groups[i].end());
        }
        const fs::path dir = FreshDirectory();
        const ToolRun run = RunTool(arguments, dir);
        ASSERT_EQ(run.Status, 0) << run.Err;
        if (!first) {
            // The first round becomes the reference for the others. Its files are kept as strings,
            // since each round asks for a fresh directory.
            first = run;
            export0 = ReadAll(dir / "out.txt");
            settings0 = ReadAll(dir / "out.ini");
            continue;
        }
        EXPECT_EQ(run.Out, first->Out) << "round " << round;
        EXPECT_EQ(ReadAll(dir / "out.txt"), export0) << "round " << round;
        EXPECT_EQ(ReadAll(dir / "out.ini"), settings0) << "round " << round;
    }
    // And the outputs are those of the dialogs applied in their order after Open.
    const auto doc = Opened("random_2.cpt");
    // Starts from the texts of the opened file and replaces those the options name, as in the
    // dialog cases above.
    AnalysisTexts analysis = AnalysisTextsFrom(*doc);
    analysis.Resistance.Set("2.5 G");
    analysis.ReferencePoints.Set("5");
    analysis.AnalyticalPoints.Set("3");
    ParametersTexts parameters = ParametersTextsFrom(*doc);
    parameters.Time = {FixedText<21>("0"), FixedText<21>("2 s")};
    parameters.Potential = {FixedText<21>("-150"), FixedText<21>("50 mV")};
    parameters.Conductance = {FixedText<21>("0"), FixedText<21>("50 nS")};
    ApplyAnalysis(*doc, analysis);
    ApplyParameters(*doc, parameters);
    CtrlClick(*doc, 51);
    // Checking the first round against the core is enough for the two files, because the later
    // rounds were compared with it. The printed averages and Fourier values are compared here only
    // between rounds.
    EXPECT_EQ(export0, BuildExportText(*doc));
    EXPECT_EQ(settings0, SettingsBytes(*doc));
}

// A pick too near the end for the reference points gives the window's results, which rest on
// a table that was not built, and says so.
TEST(BatchAgainstCore, AnEvaluationWithoutItsReferenceTableIsTheWindowsAndNoted) {
    const fs::path dir = FreshDirectory();
    const ToolRun run = RunTool(
        {"--evaluate", "598", "--export", "out.txt", Fixture("large_600.cpt").string()}, dir);
    // The missing table is a note and not a failure: the status stays 0 and the export is still
    // written.
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Err.find("note: the reference table was not rebuilt: the pick at sample 598 "
                           "lies within 3 samples of the end, so the values use the earlier "
                           "table\n"),
              std::string::npos)
        << run.Err;
    const auto doc = Opened("large_600.cpt");
    // No pick comes before this one on either side, so the tool and the document must fall back on
    // the same earlier table.
    CtrlClick(*doc, 598);
    // Compared inside EXPECT_TRUE, so a mismatch is reported without printing both whole exports.
    EXPECT_TRUE(ReadAll(dir / "out.txt") == BuildExportText(*doc));
}

} // namespace
} // namespace korvelin::batch_test
