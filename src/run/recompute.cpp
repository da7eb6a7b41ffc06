// A whole table computed again: read, checked for the columns it needs, and its rows run on
// a number of workers, reported in table order.
#include "run/recompute.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/shown_text.h"
#include "files/nwb/nwb_reader.h"
#include "output/output_io.h"
#include "results/table_text.h"
#include "run/many_runs.h"
#include "run/recompute_rows.h"
#include "run/run_options.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// Computes the rows of a results table again and reports those that differ. RecomputeTable reads
// the file within a size limit, parses it, maps the header's columns with LayoutOf and reads the
// start records, all before CheckRows spreads the rows over threads. The workers share the layout
// and the rows as const, take row numbers from one atomic counter and write each result at its
// row's own index, which gives a report in table order without a lock. Row 0 is the header
// throughout. An NWB file is handed to RecomputeNwbFile instead.
std::string TooLarge(const fs::path& path) {
    return path.string() + " is larger than any results table (" +
           std::to_string(LargestTableFile) + " bytes)";
}

recompute::TableLayout LayoutOf(const RecomputeRequest& request,
                                const std::vector<std::string>& header) {
    recompute::TableLayout layout;
    layout.Table = request.Table;
    // Without a base in the request the table's own folder is used; BaseGiven keeps the two cases
    // apart.
    layout.RecordingBase = request.Base ? *request.Base : request.Table.parent_path();
    layout.BaseGiven = request.Base.has_value();
    layout.Width = header.size();
    for (std::size_t i = 0; i < header.size(); ++i) {
        layout.Columns.emplace(header[i], i);
    }
    layout.ResultsLog = layout.Columns.contains("kind");
    return layout;
}

// A row that only holds one empty cell is an empty line.
bool IsEmptyLine(const std::vector<std::string>& row) {
    return row.size() == 1 && row.front().empty();
}

// Checks every row, `jobs` at a time; each row's difference lands at its own place.
std::vector<std::string> CheckRows(const recompute::TableLayout& layout, const TableCells& rows,
                                   int jobs) {
    // Sized before any thread starts, so no element moves while workers write to theirs. A string
    // left empty means the row came out identical.
    std::vector<std::string> differences(rows.size());
    std::atomic<std::size_t> next{1}; // row 0 is the header
    const auto work = [&] {
        // The atomic increment gives each row to one worker; a worker that draws a number past the
        // end stops.
        for (std::size_t i = next++; i < rows.size(); i = next++) {
            // An exception leaving a thread's function would end the program. Caught here, it
            // becomes this row's difference and the worker takes the next row.
            try {
                differences[i] = recompute::CheckRow(layout, rows[i]);
            } catch (const std::exception& e) {
                differences[i] = "it cannot be computed again: " + ExceptionReason(e);
            }
        }
    };
    // hardware_concurrency may return 0 when the number of cores is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = jobs > 0 ? static_cast<std::size_t>(jobs) : cores;
    // No more workers than rows, the header counted in, and at least one. With 8 jobs and a header
    // plus 3 rows the count is 4: three threads are started and the calling thread is the fourth
    // worker.
    const std::size_t count = std::max<std::size_t>(1, std::min(wanted, rows.size()));
    std::vector<std::thread> workers;
    try {
        for (std::size_t i = 1; i < count; ++i) {
            workers.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // No more threads: the ones started, and this one, do it all.
    }
    work();
    // The workers hold references to this function's locals, so all must have ended before it
    // returns.
    for (std::thread& worker : workers) {
        worker.join();
    }
    return differences;
}

} // namespace

bool ReadTableFile(const fs::path& path, std::string& bytes, std::string& error) {
    const auto cannot = [&](int code) {
        error = "Cannot read " + path.string() + ": " + std::generic_category().message(code);
        return false;
    };
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. The type and size are then taken from the descriptor, not
    // the path, so they belong to the very file that is read even if the name is replaced
    // meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return cannot(errno);
    }
    struct ClosedAtEnd {
        int Fd;
        ~ClosedAtEnd() { ::close(Fd); }
    } const closed{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return cannot(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return cannot(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        error = path.string() + " is not a regular file";
        return false;
    }
    // Tested before the buffer is made, so that its size is bounded by LargestTableFile + 1.
    if (static_cast<std::uintmax_t>(status.st_size) > LargestTableFile) {
        error = TooLarge(path);
        return false;
    }
    // One byte beyond the size seen, so that a file that grew meanwhile is found out.
    bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t got = 0;
    if (!ReadUpTo(fd, bytes.data(), bytes.size(), got)) {
        return cannot(errno);
    }
    // A full buffer means there may be more. A file seen with 1000 bytes gets a buffer of 1001:
    // reading 1000 skips the loop, while reading 1001 enlarges it to 2002, unless the limit comes
    // first. The buffer stops growing at one byte over the limit, and filling that byte is what
    // shows the file to be too large.
    while (got == bytes.size() && bytes.size() <= LargestTableFile) {
        const std::size_t had = bytes.size();
        bytes.resize(std::min(2 * had, LargestTableFile + 1));
        std::size_t more = 0;
        if (!ReadUpTo(fd, bytes.data() + had, bytes.size() - had, more)) {
            return cannot(errno);
        }
        got += more;
    }
    if (got > LargestTableFile) {
        error = TooLarge(path);
        return false;
    }
    // Cuts off the part of the buffer that was not filled, which would otherwise be parsed as
    // table text.
    bytes.resize(got);
    return true;
}

RecomputeReport RecomputeTable(const RecomputeRequest& request) {
    if (HasNwbExtension(request.Table)) {
        return recompute::RecomputeNwbFile(request);
    }
    RecomputeReport report;
    // Every early return below leaves with this status; only the end of the function replaces it.
    report.Status = ExitRefused;
    std::string bytes;
    TableCells rows;
    if (!ReadTableFile(request.Table, bytes, report.Error)) {
        return report;
    }
    if (std::string error; !ReadTableText(bytes, TableFormatFor(request.Table), rows, error)) {
        report.Error = request.Table.string() + " cannot be read as a table: " + error;
        return report;
    }
    // Done before rows are numbered, so the report counts rows without the empty lines: a row
    // after the header and one empty line is "row 1". It also makes the first line with content
    // the header.
    std::erase_if(rows, IsEmptyLine);
    if (rows.empty()) {
        report.Error = request.Table.string() + " is empty: it has no header row";
        return report;
    }
    recompute::TableLayout layout = LayoutOf(request, rows.front());
    if (const std::optional<std::string> missing = recompute::MissingColumn(layout)) {
        report.Error = request.Table.string() + " has no column " + *missing +
                       ": its rows do not say where they came from";
        return report;
    }
    // Comes before CheckRows because the workers get the layout as const and share it.
    recompute::ReadStartRecords(layout, rows);
    KeepFreedMemoryForTheNextRun();
    const std::vector<std::string> differences = CheckRows(layout, rows, request.Jobs);
    std::size_t identical = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (differences[i].empty()) {
            ++identical;
            continue;
        }
        // The cells quoted come from the table: shown with their controls as escapes.
        report.Differences.push_back(WithoutControls("row " + std::to_string(i) + " (" +
                                                     std::string(layout.Cell(rows[i], "file")) +
                                                     "): " + differences[i]));
    }
    // The header is not counted. A table with nothing else gives "0 rows: 0 identical" and ExitOk.
    const std::size_t total = rows.size() - 1;
    report.Summary = std::to_string(total) + (total == 1 ? " row: " : " rows: ") +
                     std::to_string(identical) + " identical";
    // With 3 of 5 rows equal the summary is "5 rows: 3 identical, 2 differ" and the status
    // ExitFile.
    if (identical != total) {
        report.Summary += ", " + std::to_string(total - identical) + " differ";
    }
    report.Status = identical == total ? ExitOk : ExitFile;
    return report;
}

} // namespace korvelin
