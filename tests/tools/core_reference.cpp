// The window's state after start-up, Open and Ctrl+click, from the core operations.
#include "core_reference.h"

#include <gtest/gtest.h>

#include "batch_process.h"
#include "evaluation/conductance.h"
#include "evaluation/reference_table.h"
#include "files/cpt/experiment_file.h"

namespace korvelin::batch_test {

// Opened prepares a document in a fixed order, settings, ranges, title, then the file's samples,
// and CtrlClick changes that document in place.
std::unique_ptr<Document> Opened(const std::string& file,
                                 const std::optional<SettingsImage>& settings) {
    auto doc = std::make_unique<Document>();
    if (settings) {
        DecodeSettings(*settings, doc->Header, doc->GraphSettings);
    }
    doc->ParseAllRanges();
    doc->FileTitle.Set(file);
    // A failed read marks the test failed, yet the document is still returned.
    EXPECT_EQ(ReadExperimentFile(*doc, Fixture(file)), ReadResult::Ok);
    return doc;
}

void CtrlClick(Document& doc, int k) {
    // The pick is stored in 16 bits, so k must fit std::int16_t.
    doc.FirstPickIndex = static_cast<std::int16_t>(k);
    doc.AnalysisPickIndex = doc.FirstPickIndex;
    BuildReferenceTable(doc, k);
    SilentConductanceRun silent;
    ComputeConductance(doc, silent);
}

} // namespace korvelin::batch_test
