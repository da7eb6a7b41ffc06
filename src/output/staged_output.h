// One output on its way to its target, the step the output writer and its transactions are
// made of. A regular file (or a name that does not exist yet) is replaced: the bytes go to a
// temporary file in the folder of the final target, links followed, which takes the place of
// the target when renamed. A device, FIFO or socket is written in place, straight through.
// A name the program chose itself is never followed (see NamedBy).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "output/output_io.h"
#include "output/output_registry.h"

namespace korvelin {

enum class KeepPrevious { No, Yes };

class StagedOutput {
public:
    StagedOutput() = default;
    ~StagedOutput(); // removes what it made that is not in place, and any kept version
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Finds what `target` names and, when it is to be replaced, writes `bytes` into a
    // temporary file flushed to disk; otherwise keeps the bytes for WriteInPlace. On failure
    // `reason` holds the system's reason and nothing has changed.
    bool Stage(const std::filesystem::path& target, std::string_view bytes, std::string& reason,
               NamedBy namedBy = NamedBy::User);
    // Makes this output the removal of the file or link `target` (a link itself goes, not
    // what it names): Replace takes the name away, keeping the file for PutBack until Finish.
    // A missing name is nothing to remove. A folder is refused.
    bool StageRemoval(const std::filesystem::path& target, std::string& reason);

    bool WrittenInPlace() const { return inPlace_; }
    const std::filesystem::path& Target() const { return target_; }

    // Puts the temporary file in place of the target. With KeepPrevious::Yes the file it
    // replaces stays under another name until Finish, so that PutBack can restore it.
    bool Replace(KeepPrevious keep, std::string& reason);
    // Flushes the folder's entry for the replaced file to disk.
    bool SyncFolder(std::string& reason);
    // Undoes Replace: the previous version back, or the new file removed when there was none.
    bool PutBack(std::string& reason);
    // Writes the kept bytes to the device, FIFO or socket.
    bool WriteInPlace(std::string& reason);
    // The output is final: a kept previous version is removed. False, with the reason naming
    // the kept file, when it cannot be: the output is in place all the same.
    bool Finish(std::string& reason);
    void Finish();

private:
    bool Resolve(std::string& reason);
    bool ResolveWithoutLinks(std::string& reason);
    bool ReplacesLink() const;
    bool OpenFolder(std::string& reason);
    bool TakeAwayName(std::string& reason);
    bool OpenTemporary(std::string& reason);
    bool FillTemporary(std::string_view bytes, std::string& reason);
    bool NameTemporary(std::string& reason);
    bool LinkAsNewFile(bool& linked, std::string& reason);
    bool KeepPreviousVersion(std::string& reason);
    bool CopyPreviousVersion(std::string& reason);
    bool CopyPreviousLink(std::string& reason);
    void RemoveTemporary();

    std::filesystem::path target_;     // as named by the caller
    std::filesystem::path finalPath_;  // links followed
    std::string name_;                 // the final target's name in its folder
    std::filesystem::path folderPath_; // the final target's folder
    int folder_ = -1;                  // open on it
    bool folderSyncable_ = true;
    bool inPlace_ = false;
    bool exists_ = false;
    struct stat previous_ {};   // of an existing final target
    std::string bytes_;         // for an output written in place
    int temporaryFd_ = -1;      // unnamed (O_TMPFILE) or named temporary file
    std::string temporaryName_; // in the folder, once the temporary file has a name
    PendingOutput temporaryEntry_;
    std::string previousName_; // the kept previous version, in the folder
    PendingOutput previousEntry_;
    PendingOutput createdEntry_; // a new target while it may still be undone
    bool replaced_ = false;
    bool removal_ = false;
    NamedBy namedBy_ = NamedBy::User;
};

} // namespace korvelin
