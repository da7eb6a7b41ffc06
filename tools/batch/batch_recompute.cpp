// korvelin-batch --recompute over the shared recompute of src/run.
#include "batch_recompute.h"

#include <ostream>

#include "document/shown_text.h"
#include "run/recompute.h"

namespace korvelin::batch {

int RunRecompute(const BatchOptions& options, std::ostream& out, std::ostream& err) {
    RecomputeRequest request;
    // options.Recompute must be set: it is read without a test.
    request.Table = *options.Recompute;
    if (options.Base) {
        request.Base = *options.Base;
    }
    request.Jobs = options.Jobs;
    const RecomputeReport report = RecomputeTable(request);
    // On an error nothing goes to out, and the report still supplies the exit status.
    if (!report.Error.empty()) {
        err << "korvelin-batch: " << WithoutControls(report.Error) << '\n';
        return report.Status;
    }
    for (const std::string& line : report.Differences) {
        out << line << '\n';
    }
    out << report.Summary << '\n';
    // Pushes the buffered lines out, so that a full disk or closed pipe shows in the stream's
    // state before it is tested.
    out.flush();
    if (!out) {
        err << "korvelin-batch: Cannot write the standard output\n";
        return ExitFile;
    }
    return report.Status;
}

} // namespace korvelin::batch
