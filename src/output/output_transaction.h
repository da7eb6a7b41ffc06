// Several outputs that replace their targets together or not at all, as one run of a tool
// writes them: every output's bytes are staged before any target changes, and when one
// replacement fails the ones already made are put back from the previous versions kept
// until the end.
//
// Not covered: a power loss or a crash of the system between two replacements leaves the
// earlier ones replaced (each file itself is either the old one or the new one), and bytes
// written to a device, FIFO or socket cannot be taken back once sent; those are written
// after every file is in place.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_io.h" // NamedBy

namespace korvelin {

class StagedOutput;

class OutputTransaction {
public:
    OutputTransaction();
    ~OutputTransaction(); // what was added but not committed is discarded
    OutputTransaction(const OutputTransaction&) = delete;
    OutputTransaction& operator=(const OutputTransaction&) = delete;

    // Stages `bytes` for `target` (see output_file.h for how each kind of name is written,
    // and NamedBy for a name the program chose). On failure `error` is "Cannot write
    // <target>: <reason>" and nothing has changed.
    bool Add(const std::filesystem::path& target, std::string_view bytes, std::string& error,
             NamedBy namedBy = NamedBy::User);

    // Adds the removal of the file or link `target` (nothing when it does not exist): it goes
    // with the outputs, all or none, and is put back when one of them fails. On failure
    // `error` is "Cannot remove <target>: <reason>" and nothing has changed.
    bool AddRemoval(const std::filesystem::path& target, std::string& error);

    // Puts every added output in place, in the order added. On failure every target is as
    // it was (as far as the system allows putting it back: `error` says when not) and
    // `error` names the output that failed. Afterwards the transaction is empty again.
    // When every output is in place but a kept previous version cannot be removed, the
    // result is false as well, with `error` naming the file left behind.
    bool Commit(std::string& error);

    // Discards everything added and not committed.
    void Clear();

private:
    bool PutBackReplaced(std::size_t count, std::string& error);
    std::vector<std::unique_ptr<StagedOutput>> outputs_;
};

// One output of a run: the name it is written to and its whole bytes.
struct OutputBytes {
    std::filesystem::path Target;
    std::string Bytes;
    NamedBy Named = NamedBy::User;
};

// Writes every output of `outputs` together, through one OutputTransaction: all are staged
// before any target changes, and on failure every target is as it was and `error` says
// which output failed and why ("Cannot write <target>: <reason>").
bool WriteOutputsTogether(const std::vector<OutputBytes>& outputs, std::string& error);

} // namespace korvelin
