// Handing a run over to korvelin-batch-pictures with execv.
#include "picture_handover.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace korvelin::batch {

// With neither plot option set, the wording falls to --report unchecked, so call this only when a
// picture was asked for; an SVG plot alone is also named as --plot.
std::string PicturesNotInThisBuild(const RunOptions& options) {
    const bool plot = options.Plot || options.SvgPlot;
    const std::string asked = plot && options.Report ? "--plot and --report are"
                              : plot                 ? "--plot is"
                                                     : "--report is";
    return asked + " not available in this build, which was made without Qt";
}

std::string HandOverToPictures(char** argv) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The link names the running binary itself, so the search depends on neither argv[0] nor the
    // working directory.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return "Cannot read /proc/self/exe to find korvelin-batch-pictures beside this program: " +
               ec.message();
    }
    const fs::path candidates[] = {
        self.parent_path() / "korvelin-batch-pictures",
        self.parent_path() / KORVELIN_PICTURES_FROM_BINDIR / "korvelin-batch-pictures",
    };
    // Stays ENOENT only if no candidate fails otherwise: EACCES on the first and ENOENT on the
    // second reports EACCES, not a missing file.
    int error = ENOENT;
    for (const fs::path& candidate : candidates) {
        ::execv(candidate.c_str(), argv);
        // Reached only when execv failed, since success never returns.
        if (errno != ENOENT) {
            error = errno;
        }
    }
    return "Cannot start korvelin-batch-pictures, which draws pictures: " +
           std::generic_category().message(error);
}

} // namespace korvelin::batch
