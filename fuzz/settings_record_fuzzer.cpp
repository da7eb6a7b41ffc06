// Fuzz target: the settings record, decoded from any bytes, encoded again and decoded once
// more, then taken into a Document as at start-up. An input shorter than a record replaces
// the start of the default record, so that short inputs still reach every field.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "document/dialog_rules.h"
#include "document/settings_file.h"
#include "fuzz_check.h"

namespace {

using namespace korvelin;

void CheckUsableValues(const GraphSettings& g) {
    KORVELIN_FUZZ_CHECK(UsableAxisParts(g) >= 1);
    KORVELIN_FUZZ_CHECK(UsableReferencePoints(g) >= 3);
    KORVELIN_FUZZ_CHECK(UsableAnalyticalPoints(g) >= 3);
    KORVELIN_FUZZ_CHECK(UsableFrameWidth(g) >= Real::Make(1));
    KORVELIN_FUZZ_CHECK(UsableFrameHeight(g) >= Real::Make(1));
    const std::int16_t style = UsableMarkStyle(g);
    KORVELIN_FUZZ_CHECK(style == MarkSolid || style == MarkDash || style == MarkDot ||
                        style == MarkNone);
}

void CheckRanges(const Document& doc) {
    for (const AxisRange* range : {&doc.TimeRange, &doc.PotentialRange, &doc.ConductanceRange}) {
        KORVELIN_FUZZ_CHECK(range->Decimals <= 4);
        KORVELIN_FUZZ_CHECK(range->UnitFactor > Real());
    }
}

// Confirming the dialogs unchanged keeps what a record holds, refused values included.
void CheckDialogsKeepTheRecord(Document& doc) {
    const SettingsImage before = EncodeSettings(doc.Header, doc.GraphSettings);
    ApplyAnalysis(doc, AnalysisTextsFrom(doc));
    ApplyParameters(doc, ParametersTextsFrom(doc));
    StoreGraphSetup(CopyGraphSetup(doc.GraphSettings), doc.GraphSettings);
    const SettingsImage after = EncodeSettings(doc.Header, doc.GraphSettings);
    KORVELIN_FUZZ_CHECK(std::equal(before.begin(), before.end(), after.begin()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SettingsImage image = EncodeSettings(ExperimentHeader::Defaults(), GraphSettings::Defaults());
    std::memcpy(image.data(), data, std::min(size, image.size()));

    const auto doc = std::make_unique<Document>();
    DecodeSettings(image, doc->Header, doc->GraphSettings);
    const SettingsImage encoded = EncodeSettings(doc->Header, doc->GraphSettings);
    ExperimentHeader header;
    GraphSettings settings;
    DecodeSettings(encoded, header, settings);
    KORVELIN_FUZZ_CHECK(header == doc->Header);
    KORVELIN_FUZZ_CHECK(settings == doc->GraphSettings);
    KORVELIN_FUZZ_CHECK(EncodeSettings(header, settings) == encoded);

    doc->ParseRangesAfresh();
    CheckRanges(*doc);
    CheckUsableValues(doc->GraphSettings);
    CheckDialogsKeepTheRecord(*doc);
    return 0;
}
