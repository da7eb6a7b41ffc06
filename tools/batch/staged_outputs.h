// Output files written under temporary names beside their targets and moved into place only
// when every output of the run is complete, so that a failed or interrupted run leaves no
// output behind, neither whole nor partial.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvelin::batch {

class StagedOutputs {
public:
    StagedOutputs();
    ~StagedOutputs(); // removes every temporary file that was not committed
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;

    // Creates an empty temporary file in the directory of `target` for a writer to fill (or
    // replace). On failure `error` names the target and the reason.
    bool Stage(const std::filesystem::path& target, std::filesystem::path& temporary,
               std::string& error);

    // Gives each temporary file the permissions of an ordinary new file and renames it over
    // its target, in the order they were staged.
    bool Commit(std::string& error);

private:
    struct Entry {
        std::filesystem::path Target;
        std::filesystem::path Temporary;
    };
    std::vector<Entry> entries_;
};

} // namespace korvelin::batch
