// Fuzz target: the whole evaluation of one recording in memory, in the order of a batch run:
// the settings record to start from, the data file, the dialogs' rules on the option texts,
// the Ctrl+click evaluation, averages, Fourier values, the text export and the settings
// record written at the end. The input's layout is in evaluation_input.h.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/dialog_rules.h"
#include "document/settings_file.h"
#include "evaluation/averages.h"
#include "evaluation/fourier.h"
#include "evaluation_input.h"
#include "files/cpt/experiment_file.h"
#include "files/text_export.h"
#include "fuzz_check.h"
#include "interaction/left_click.h"
#include "numeric/number_text.h"
#include "units/whole_number.h"

namespace {

using namespace korvelin;
using fuzz::EvaluationInput;

// A record shorter than SettingsRecordSize leaves the header and graph settings as they stand, and
// bytes beyond the image are ignored. The ranges are parsed in either case, after the decoding, so
// that they follow the texts just read.
void ReadStartSettings(Document& doc, std::span<const std::uint8_t> record) {
    if (record.size() >= SettingsRecordSize) {
        SettingsImage image{};
        std::copy_n(record.begin(), image.size(), image.begin());
        DecodeSettings(image, doc.Header, doc.GraphSettings);
    }
    doc.ParseRangesAfresh();
}

// An empty field counts as an option not given and keeps the text already there, so no input can
// blank a text through here.
void SetIfGiven(FixedText<21>& text, std::string_view given) {
    if (!given.empty()) {
        text.Set(given);
    }
}

// The Analysis, Parameters, graph setup and Description dialogs confirmed with the texts
// given, the others as they stand.
void ApplyDialogs(Document& doc, const EvaluationInput& in) {
    AnalysisTexts analysis = AnalysisTextsFrom(doc);
    SetIfGiven(analysis.Resistance, in.Fields[fuzz::Resistance]);
    SetIfGiven(analysis.ReferencePoints, in.Fields[fuzz::ReferencePoints]);
    SetIfGiven(analysis.AnalyticalPoints, in.Fields[fuzz::AnalyticalPoints]);
    // The bound of three matches the three texts filled in above.
    KORVELIN_FUZZ_CHECK(ApplyAnalysis(doc, analysis).size() <= 3);

    ParametersTexts parameters = ParametersTextsFrom(doc);
    SetIfGiven(parameters.Time.Min, in.Fields[fuzz::TimeMin]);
    SetIfGiven(parameters.Time.Max, in.Fields[fuzz::TimeMax]);
    SetIfGiven(parameters.Potential.Min, in.Fields[fuzz::PotentialMin]);
    SetIfGiven(parameters.Potential.Max, in.Fields[fuzz::PotentialMax]);
    SetIfGiven(parameters.Conductance.Min, in.Fields[fuzz::ConductanceMin]);
    SetIfGiven(parameters.Conductance.Max, in.Fields[fuzz::ConductanceMax]);
    // Six texts go in, but as three ranges, hence again at most three entries back.
    KORVELIN_FUZZ_CHECK(ApplyParameters(doc, parameters).size() <= 3);
    // The answer is dropped: the call only has to get through whatever time range the dialog left.
    TimeAxisSpansTooManyPeriods(doc);

    if (!in.Fields[fuzz::AxisParts].empty()) {
        AcceptAxisParts(in.Fields[fuzz::AxisParts], doc.GraphSettings.AxisParts);
    }
    if (!in.Fields[fuzz::Description].empty()) {
        StoreDescription(in.Fields[fuzz::Description], doc.DescriptionText);
    }
}

// A sample number from its text, taken modulo the samples so that every text picks one.
std::optional<int> SampleAt(std::string_view text, std::size_t count) {
    // Without samples there is nothing to pick, and the remainder below would divide by zero.
    if (text.empty() || count == 0) {
        return std::nullopt;
    }
    // The sign goes first, since the remainder of a negative number could be a negative index.
    // With 100 samples, -250 becomes 250 and picks sample 50.
    return std::abs(ReadWholeNumber(text)) % static_cast<int>(count);
}

// Only the conductance is tested, the value the evaluation writes into the samples.
void CheckSamplesFinite(const Document& doc) {
    for (const Sample& s : doc.Samples) {
        KORVELIN_FUZZ_CHECK(std::isfinite(Extended(s.Conductance)));
    }
}

void Evaluate(Document& doc, const EvaluationInput& in) {
    const std::size_t count = doc.Samples.size();
    const std::optional<int> pick = SampleAt(in.Fields[fuzz::EvaluateAt], count);
    if (!pick) {
        return;
    }
    // The pick state is set before the evaluation, which then takes its index from the 16-bit
    // field, so both work on the same number.
    doc.FirstPickIndex = static_cast<std::int16_t>(*pick);
    doc.FirstPicked = true;
    doc.SecondPicked = false;
    SilentConductanceRun silent;
    const ConductanceEvaluation result = EvaluateConductanceAt(doc, doc.FirstPickIndex, silent);
    KORVELIN_FUZZ_CHECK(result.Run.Computed >= 0 &&
                        static_cast<std::size_t>(result.Run.Computed) <= count);
    // A run with another end may stop short, so only a completed one has to account for every
    // sample.
    if (result.Run.End == ConductanceRunEnd::Completed) {
        KORVELIN_FUZZ_CHECK(static_cast<std::size_t>(result.Run.Computed) == count);
    }
    CheckSamplesFinite(doc);
}

// Works on the conductances as Evaluate left them. The two samples are passed in the order given,
// so the first may lie after the second.
void Average(const Document& doc, const EvaluationInput& in) {
    const std::size_t count = doc.Samples.size();
    const std::optional<int> first = SampleAt(in.Fields[fuzz::AverageFirst], count);
    const std::optional<int> second = SampleAt(in.Fields[fuzz::AverageSecond], count);
    if (!first || !second) {
        return;
    }
    const std::optional<std::string> text = ComputeAverages(doc, *first, *second);
    // One sample picked twice must give no text. Two different samples may also give none, which
    // is accepted; a text that does come must hold the plus-minus sign, 0xB1 in Latin-1.
    if (*first == *second) {
        KORVELIN_FUZZ_CHECK(!text);
    } else if (text) {
        KORVELIN_FUZZ_CHECK(text->find('\xB1') != std::string::npos);
    }
}

void Fourier(Document& doc, const EvaluationInput& in) {
    const std::size_t count = doc.Samples.size();
    const std::optional<int> first = SampleAt(in.Fields[fuzz::FourierFirst], count);
    const std::optional<int> second = SampleAt(in.Fields[fuzz::FourierSecond], count);
    if (!first || !second) {
        return;
    }
    const int length = FourierLength(*first, *second, static_cast<int>(count));
    KORVELIN_FUZZ_CHECK(length >= 0 && length <= MaxFourierLength);
    // Zero or a power of two: 8 & 7 is 0, while 6 & 5 is 4 and would fail.
    KORVELIN_FUZZ_CHECK((length & (length - 1)) == 0);
    const std::vector<std::string> values = ComputeFourier(doc, *first, *second);
    // No values at all is accepted even for a length above zero, but a partial list is not.
    KORVELIN_FUZZ_CHECK(values.empty() || values.size() == static_cast<std::size_t>(length));
    for (const std::string& value : values) {
        KORVELIN_FUZZ_CHECK(value.size() == 23);
    }
}

// One export field as the slow, general number text writes it: right-aligned in 6
// characters and cut after 20. The export's own fast path must give the same bytes.
std::string ExpectedField(Extended value, const AxisRange& axis, int decimals) {
    // The cut comes before the padding: "1.5" gets three spaces in front, and a text of 25
    // characters keeps its first 20 and needs none.
    std::string text = AxisValueText(value, axis, decimals).substr(0, 20);
    if (text.size() < 6) {
        text.insert(0, 6 - text.size(), ' ');
    }
    return text;
}

// Takes the export apart at each CR LF. The first three lines are only counted, so the line with
// index 3 belongs to sample 0. Nothing may remain after the last line end, which means the last
// sample's line must be terminated too.
void CheckExport(const Document& doc) {
    const std::string text = BuildExportText(doc);
    std::string_view rest = text;
    std::size_t lines = 0;
    for (std::size_t end = rest.find("\r\n"); end != std::string_view::npos;
         end = rest.find("\r\n")) {
        const std::string_view line = rest.substr(0, end);
        // With a zero unit factor on any axis the fields are not compared, but the line still
        // counts towards the total below.
        if (lines >= 3 && doc.TimeRange.UnitFactor != 0 && doc.PotentialRange.UnitFactor != 0 &&
            doc.ConductanceRange.UnitFactor != 0) {
            const Sample& s = doc.Samples[lines - 3];
            // The time is written with one decimal more than its axis has, the other two with
            // exactly their axis's decimals.
            const std::string expected =
                ExpectedField(s.Time, doc.TimeRange, doc.TimeRange.Decimals + 1) + '\t' +
                ExpectedField(s.Potential, doc.PotentialRange, doc.PotentialRange.Decimals) + '\t' +
                ExpectedField(s.Conductance, doc.ConductanceRange, doc.ConductanceRange.Decimals);
            KORVELIN_FUZZ_CHECK(line == expected);
        }
        ++lines;
        rest.remove_prefix(end + 2);
    }
    KORVELIN_FUZZ_CHECK(rest.empty());
    KORVELIN_FUZZ_CHECK(lines == doc.Samples.size() + 3);
}

// Decodes into fresh objects, so a compared field that the record fails to carry shows up as soon
// as it differs from its default.
void CheckSettingsRecord(const Document& doc) {
    const SettingsImage image = EncodeSettings(doc.Header, doc.GraphSettings);
    ExperimentHeader header;
    GraphSettings settings;
    DecodeSettings(image, header, settings);
    KORVELIN_FUZZ_CHECK(header == doc.Header);
    KORVELIN_FUZZ_CHECK(settings == doc.GraphSettings);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const EvaluationInput in = fuzz::SplitEvaluationInput({data, size});
    // Each input gets its own Document, so no picks or settings carry over from one input to the
    // next.
    const auto doc = std::make_unique<Document>();
    ExperimentData file;
    if (DecodeExperimentFile(in.Rest, file) == ReadResult::Ok) {
        // The settings record starts right behind the data file's bytes. The size is taken before
        // the samples are moved away below, and subspan needs in.Rest to hold at least that many
        // bytes.
        const std::size_t fileSize = ExperimentFileSize(file.Samples.size());
        ReadStartSettings(*doc, in.Rest.subspan(fileSize));
        doc->FileTitle.Set("fuzz.cpt");
        // Applied after the start settings, so whatever the data file sets replaces what the
        // record gave.
        ApplyExperimentData(*doc, std::move(file));
    } else {
        // Bytes that are no data file still go through all the stages below, on a Document without
        // a start record.
        ReadStartSettings(*doc, {});
    }
    // The order matters: the dialogs' texts override the file's, the averages and Fourier values
    // use the evaluated conductances, and the last two checks see the state all of this leaves.
    ApplyDialogs(*doc, in);
    Evaluate(*doc, in);
    Average(*doc, in);
    Fourier(*doc, in);
    CheckExport(*doc);
    CheckSettingsRecord(*doc);
    return 0;
}
