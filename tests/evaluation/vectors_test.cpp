// The shipped recordings: the average and Fourier outputs of each vector's arguments, and its
// export, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "evaluation/averages.h"
#include "evaluation/conductance.h"
#include "evaluation/fourier.h"
#include "evaluation/reference_table.h"
#include "support/kit.h"
#include "units/units.h"
#ifdef KORVELIN_HAVE_FILES
#include "files/cpt/experiment_file.h"
#include "files/text_export.h"
#include "support/manifest_line.h"
#endif

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// Replays the option lists of the manifest against the shipped recordings and compares the text
// they give with stored files. Each manifest line becomes a Vector and so one test; RunVector
// loads the data file named by the last argument into a Document, then applies the options from
// left to right. They all work on that one Document, so an option sees what the earlier ones set.
// A change of a single output byte fails the test.
fs::path VectorPath(const std::string& name) {
    return fs::path(KORVELIN_FIXTURES) / "vectors" / name;
}

using testing::ReadAll;

struct Vector {
    std::string Name;
    std::vector<std::string> Args;
};

// GoogleTest finds this by argument-dependent lookup and prints the name on a failure instead of
// the object's raw bytes.
void PrintTo(const Vector& v, std::ostream* os) {
    *os << v.Name;
}

std::vector<Vector> Manifest() {
    std::vector<Vector> vectors;
    std::ifstream in(VectorPath("manifest.jsonl"));
    for (std::string line; std::getline(in, line);) {
        // The strings before the first '[' are the head, whose second one is the name; those from
        // there to the first ']' are the arguments, so no argument may contain a ']'.
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']');
        const std::vector<std::string> head = testing::ManifestStrings(line.substr(0, open));
        vectors.push_back(
            Vector{head.at(1), testing::ManifestStrings(line.substr(open, close - open))});
    }
    return vectors;
}

// Loads a data file the way opening it does: samples, header, time and potential ranges.
void Load(Document& doc, const fs::path& path) {
#ifdef KORVELIN_HAVE_FILES
    ExperimentData data;
    // ASSERT macros can return only from a void function, so the document is filled through a
    // reference.
    ASSERT_EQ(ReadExperimentData(path, data), ReadResult::Ok) << path;
    doc.Samples = data.Samples;
    doc.Header = data.Header;
#else
    const std::string bytes = ReadAll(path);
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Bytes 2 and 3, low byte first, hold one more than the sample count: 101 means 100 samples
    // and 14 * 100 + 761 = 2161 bytes, which are 10 in front, 14 a sample and 751 of header.
    const int n = (b[2] | b[3] << 8) - 1;
    ASSERT_EQ(bytes.size(), 14u * n + 761) << path;
    doc.Samples.clear();
    for (int k = 0; k < n; ++k) {
        doc.Samples.push_back(
            Sample{Real::FromBytes(b + 10 + 14 * k), Real::FromBytes(b + 16 + 14 * k), Real()});
    }
    doc.Header = ExperimentHeader::Decode(b + 10 + 14 * n);
#endif
    ParseTimeRange(doc.TimeRangeText(), doc.TimeRange);
    ParsePotentialRange(doc.PotentialRangeText(), doc.PotentialRange);
}

// Windows ANSI to UTF-8, for the bytes the result texts use.
std::string Utf8(const std::string& ansi) {
    std::string out;
    for (unsigned char c : ansi) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Works where the ANSI byte equals the code point, 0xA0 to 0xFF: 0xB5 becomes 0xC2
            // 0xB5.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct Outputs {
    std::string Out;
    std::string Export;
    bool Exported = false;
};

// Runs the arguments in their order, as the batch tool does; the export comes last.
Outputs RunVector(const Vector& v) {
    Document doc;
    Outputs outputs;
    const std::vector<std::string>& a = v.Args;
    Load(doc, VectorPath(a.back()));
    // Stops before the last argument, the data file; each branch moves i past the values it uses.
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        const std::string& option = a[i];
        if (option == "--resistance") {
            doc.GraphSettings.ResistanceText.Set(a[++i]);
            EXPECT_TRUE(ParseResistance(a[i], doc.Resistance));
        } else if (option == "--reference-points") {
            doc.GraphSettings.ReferencePoints = static_cast<std::int16_t>(std::stoi(a[++i]));
        } else if (option == "--analytical-points") {
            doc.GraphSettings.AnalyticalPoints = static_cast<std::int16_t>(std::stoi(a[++i]));
        } else if (option == "--conductance-range") {
            doc.ConductanceRangeText() =
                RangeTexts{FixedText<21>(a[i + 1]), FixedText<21>(a[i + 2])};
            i += 2;
            EXPECT_TRUE(ParseConductanceRange(doc.ConductanceRangeText(), doc.ConductanceRange));
        } else if (option == "--evaluate") {
            // The table comes before the conductance, and options meant to shape this evaluation
            // must stand ahead of it in the list.
            const int k = std::stoi(a[++i]);
            doc.FirstPickIndex = doc.AnalysisPickIndex = static_cast<std::int16_t>(k);
            BuildReferenceTable(doc, k);
            SilentConductanceRun silent;
            ComputeConductance(doc, silent);
        } else if (option == "--average") {
            const std::optional<std::string> text =
                ComputeAverages(doc, std::stoi(a[i + 1]), std::stoi(a[i + 2]));
            i += 2;
            outputs.Out += Utf8(text.value_or("")) + "\n";
        } else if (option == "--fourier") {
            for (const std::string& line :
                 ComputeFourier(doc, std::stoi(a[i + 1]), std::stoi(a[i + 2]))) {
                outputs.Out += line + "\n";
            }
            i += 2;
        } else if (option == "--export") {
            // The value is skipped and only the wish noted: the text is built after the loop, from
            // the document's final state.
            ++i;
            outputs.Exported = true;
        } else {
            ADD_FAILURE() << "unknown argument " << option;
        }
    }
#ifdef KORVELIN_HAVE_FILES
    if (outputs.Exported) {
        outputs.Export = BuildExportText(doc);
    }
#endif
    return outputs;
}

class Vectors : public ::testing::TestWithParam<Vector> {};

TEST_P(Vectors, OutputsMatchByteForByte) {
    const Vector& v = GetParam();
    const Outputs outputs = RunVector(v);
    EXPECT_EQ(outputs.Out, ReadAll(VectorPath(v.Name + ".out")));
#ifdef KORVELIN_HAVE_FILES
    ASSERT_TRUE(outputs.Exported);
    EXPECT_EQ(outputs.Export, ReadAll(VectorPath(v.Name + ".txt")));
#endif
}

// The names must be unique and hold only letters, digits and underscores, as GoogleTest demands of
// test names.
INSTANTIATE_TEST_SUITE_P(Shipped, Vectors, ::testing::ValuesIn(Manifest()),
                         [](const ::testing::TestParamInfo<Vector>& info) {
                             return info.param.Name;
                         });

} // namespace
} // namespace korvelin
