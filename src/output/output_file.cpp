// Writing one file whole or not at all.
#include "output/output_file.h"

#include "output/staged_output.h"

namespace korvelin {

bool WriteFileAtomically(const std::filesystem::path& path, const void* bytes, std::size_t size,
                         std::string& error, NamedBy namedBy) {
    StagedOutput output;
    const std::string_view view(static_cast<const char*>(bytes), size);
    if (!output.Stage(path, view, error, namedBy)) {
        return false;
    }
    // A device, FIFO or socket is not replaced by a new file, so this path returns before Replace
    // and SyncFolder.
    if (output.WrittenInPlace()) {
        return output.WriteInPlace(error);
    }
    // The order matters: syncing the folder before the replacement would not make the new
    // directory entry survive a crash.
    if (!output.Replace(KeepPrevious::No, error) || !output.SyncFolder(error)) {
        return false;
    }
    return output.Finish(error);
}

} // namespace korvelin
