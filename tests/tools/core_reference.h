// What the window holds after the same steps a korvelin-batch run takes, built from the core
// operations directly, for comparing the tool's outputs with them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "document/document.h"
#include "document/settings_file.h"

namespace korvelin::batch_test {

// The window after start-up from `settings` (the defaults when none) and Open of the fixture
// `file`.
std::unique_ptr<Document> Opened(const std::string& file,
                                 const std::optional<SettingsImage>& settings = {});

// A Ctrl+click that picks sample `k`: the reference table at k, then the conductance run.
void CtrlClick(Document& doc, int k);

} // namespace korvelin::batch_test
