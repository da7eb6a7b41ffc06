// Several outputs replacing their targets together: staged first, then put in place, and
// put back when one of them fails.
#include "output/output_transaction.h"

#include <algorithm>

#include "output/output_registry.h"
#include "output/staged_output.h"

namespace korvelin {
namespace {

std::string CannotWrite(const std::filesystem::path& target, const std::string& reason) {
    return "Cannot write " + target.string() + ": " + reason;
}

} // namespace

OutputTransaction::OutputTransaction() = default;
OutputTransaction::~OutputTransaction() = default;

bool OutputTransaction::Add(const std::filesystem::path& target, std::string_view bytes,
                            std::string& error, NamedBy namedBy) {
    auto staged = std::make_unique<StagedOutput>();
    std::string reason;
    if (!staged->Stage(target, bytes, reason, namedBy)) {
        error = CannotWrite(target, reason);
        return false;
    }
    outputs_.push_back(std::move(staged));
    return true;
}

bool OutputTransaction::AddRemoval(const std::filesystem::path& target, std::string& error) {
    auto staged = std::make_unique<StagedOutput>();
    std::string reason;
    if (!staged->StageRemoval(target, reason)) {
        error = "Cannot remove " + target.string() + ": " + reason;
        return false;
    }
    outputs_.push_back(std::move(staged));
    return true;
}

bool OutputTransaction::Commit(std::string& error) {
    // Files first, since they can be put back; what a device or FIFO was sent cannot.
    std::stable_partition(outputs_.begin(), outputs_.end(),
                          [](const auto& output) { return !output->WrittenInPlace(); });
    std::string reason;
    std::size_t replaced = 0;
    const auto fail = [&](const StagedOutput& failed) {
        error = CannotWrite(failed.Target(), reason);
        PutBackReplaced(replaced, error);
        Clear();
        return false;
    };
    {
        // In place as a whole: a signal meanwhile, in this thread or another, waits until all
        // files are replaced and then puts them all back, while a signal in another thread
        // would otherwise undo some while this one goes on replacing.
        const SignalsHeldBack held;
        for (const auto& output : outputs_) {
            if (!output->WrittenInPlace()) {
                if (!output->Replace(KeepPrevious::Yes, reason)) {
                    return fail(*output);
                }
                ++replaced;
            }
        }
        for (std::size_t i = 0; i < replaced; ++i) {
            if (!outputs_[i]->SyncFolder(reason)) {
                return fail(*outputs_[i]);
            }
        }
    }
    // Outside, since a device or FIFO can take long, and the signal then must end the run.
    for (std::size_t i = replaced; i < outputs_.size(); ++i) {
        if (!outputs_[i]->WriteInPlace(reason)) {
            return fail(*outputs_[i]);
        }
    }
    std::string kept;
    {
        // Final as a whole: a signal now must not put back some outputs and keep others.
        const SignalsHeldBack held;
        for (const auto& output : outputs_) {
            if (!output->Finish(reason)) {
                kept += (kept.empty() ? "" : "; ") + output->Target().string() +
                        " is written, but " + reason;
            }
        }
    }
    Clear();
    if (!kept.empty()) {
        error = kept;
        return false;
    }
    return true;
}

void OutputTransaction::Clear() {
    outputs_.clear();
}

// The first `count` outputs, which were replaced, in reverse order.
bool OutputTransaction::PutBackReplaced(std::size_t count, std::string& error) {
    bool allBack = true;
    for (std::size_t i = count; i-- > 0;) {
        std::string reason;
        if (!outputs_[i]->PutBack(reason)) {
            error += "; " + outputs_[i]->Target().string() + " could not be put back: " + reason;
            allBack = false;
        }
    }
    return allBack;
}

bool WriteOutputsTogether(const std::vector<OutputBytes>& outputs, std::string& error) {
    OutputTransaction transaction;
    for (const OutputBytes& output : outputs) {
        if (!transaction.Add(output.Target, output.Bytes, error, output.Named)) {
            return false;
        }
    }
    return transaction.Commit(error);
}

} // namespace korvelin
