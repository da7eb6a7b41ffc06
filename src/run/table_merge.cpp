// The merge of the tables of a split's parts: each part read and checked against its note and
// against the first part, then the rows after the first part's header in the order of the
// parts, which is the order of one run over all the recordings.
#include "run/table_merge.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "results/table_text.h"
#include "run/provenance.h"
#include "run/recompute.h"
#include "run/run_options.h"
#include "run/table_settings.h"
#include "run/table_shards.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// Bytes keeps the table exactly as it stands on disk, because the merge joins these bytes and does
// not write the cells out again. Rows is the same table parsed, with the header at index 0, and
// serves the checks and the search for settings records.
struct Part {
    fs::path Path;
    std::string Bytes;
    TableCells Rows;
    PartNote Note;
    std::string Header; // the header row as written
};

// Carried in an optional whose empty state means the step passed. The status tells a file that
// could not be read (ExitFile) from parts that do not fit together (ExitRefused).
struct Refusal {
    int Status = ExitRefused;
    std::string Reason;
};

std::string Name(const Part& part) {
    return part.Path.string();
}

std::string PartOf(const PartNote& note) {
    return "part " + std::to_string(note.Shard.Part) + " of " + std::to_string(note.Shard.Parts);
}

std::string FormatName(TableFormat format) {
    return format == TableFormat::Tsv ? "TSV" : "CSV";
}

// A name that is not in the header gives header.size(), one past the last column, which CellOf
// turns into an empty cell for a row no longer than the header.
std::size_t ColumnOf(const std::vector<std::string>& header, std::string_view name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
}

// The view points into `row` and must not outlive it.
std::string_view CellOf(const std::vector<std::string>& row, std::size_t column) {
    return column < row.size() ? std::string_view(row[column]) : std::string_view();
}

// The part read with its note, and checked for what it holds by itself.
std::optional<Refusal> ReadPart(const fs::path& path, TableFormat format, Part& part) {
    part.Path = path;
    std::string error;
    if (!ReadTableFile(path, part.Bytes, error)) {
        return Refusal{ExitFile, error};
    }
    // The bytes of the parts are joined unconverted, so a TSV part cannot go into a CSV table.
    if (TableFormatFor(path) != format) {
        return Refusal{ExitRefused, Name(part) + " is a " + FormatName(TableFormatFor(path)) +
                                        " table; the merged table is to be " + FormatName(format)};
    }
    std::string note;
    const std::string noteName = (SettingsFolderOf(path) / PartNoteName).string();
    if (!ReadFileBeside(path, PartNoteName, LargestPartNote, note, error)) {
        return Refusal{ExitRefused,
                       Name(part) + " is no part of a split (made with --shard): " + error};
    }
    if (!ReadPartNote(note, part.Note)) {
        return Refusal{ExitRefused, noteName + " is not the note of a part of a split"};
    }
    // The hash ties the note to these very bytes: one edited cell is enough to refuse the part.
    // The later checks take shard, split and settings from the note, so it has to describe this
    // table.
    if (part.Note.Table != Sha256Hex(part.Bytes)) {
        return Refusal{ExitRefused, Name(part) + " has changed since it was written as " +
                                        PartOf(part.Note) + " (its note is " + noteName + ")"};
    }
    if (!ReadTableText(part.Bytes, format, part.Rows, error)) {
        return Refusal{ExitRefused, Name(part) + " cannot be read as a table: " + error};
    }
    // Written again from the parsed cells and then compared with the start of the file, the header
    // gives the exact offset at which the data rows begin.
    if (!part.Rows.empty()) {
        part.Header = TableRow(format, part.Rows.front());
    }
    // The test for no rows is needed by itself: Header is then empty, and every text starts with
    // an empty one.
    if (part.Rows.empty() || !part.Bytes.starts_with(part.Header)) {
        return Refusal{ExitRefused, Name(part) + " does not begin with the header row"};
    }
    return std::nullopt;
}

// What a part may not differ in from the first.
std::optional<std::string> Mismatch(const Part& part, const Part& first) {
    const PartNote& a = part.Note;
    const PartNote& b = first.Note;
    // Where several things differ, the order of these checks decides which reason is given.
    if (a.Version != b.Version) {
        return Name(part) + " was made by Korvelin " + a.Version + ", " + Name(first) + " by " +
               b.Version + ": their rows are not of one run";
    }
    if (part.Header != first.Header) {
        return "The header of " + Name(part) + " differs from that of " + Name(first);
    }
    // Split hashes the list of recordings but not the number of parts, so 2/4 and 2/5 of one list
    // share it; Parts has to be compared as well.
    if (a.Split != b.Split || a.Shard.Parts != b.Shard.Parts || a.Recordings != b.Recordings) {
        return Name(part) + " is " + PartOf(a) + " of another split than " + Name(first) + " (" +
               PartOf(b) + "): of other recordings, or into another number of parts";
    }
    if (a.Settings != b.Settings) {
        return Name(part) + " starts from other settings than " + Name(first) +
               " (settings record " + a.Settings + ", not " + b.Settings + ")";
    }
    return std::nullopt;
}

// The recordings of each part, by file and sweep: none may be in two parts.
std::optional<std::string> RecordingTwice(const std::vector<Part>& parts) {
    std::map<std::string, std::size_t> seen; // the part a recording was first seen in
    for (std::size_t p = 0; p < parts.size(); ++p) {
        // ReadPart refuses a table without rows, so front() has a header to return.
        const std::vector<std::string>& header = parts[p].Rows.front();
        const std::size_t file = ColumnOf(header, "file");
        const std::size_t sweep = ColumnOf(header, "sweep");
        for (std::size_t r = 1; r < parts[p].Rows.size(); ++r) {
            const std::vector<std::string>& row = parts[p].Rows[r];
            // The NUL keeps the two cells apart: file "a1" with sweep "2" and file "a" with sweep
            // "12" would otherwise both give "a12".
            std::string key =
                std::string(CellOf(row, file)) + '\0' + std::string(CellOf(row, sweep));
            // emplace leaves an earlier entry in place, so at->second is the part that had the
            // recording first. Several rows of one recording within the same part pass.
            const auto [at, added] = seen.emplace(key, p);
            if (!added && at->second != p) {
                std::string label(CellOf(row, file));
                if (!CellOf(row, sweep).empty()) {
                    label += ", sweep " + std::string(CellOf(row, sweep));
                }
                return "The recording " + label + " is in both " + Name(parts[at->second]) +
                       " and " + Name(parts[p]);
            }
        }
    }
    return std::nullopt;
}

// The parts in their order, each once, none missing.
std::optional<std::string> Ordered(std::vector<Part>& parts) {
    // Sorts the caller's vector itself, since Merge joins the parts in this order. Being stable,
    // it names two copies of a part in the order they were given.
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return a.Note.Shard.Part < b.Note.Shard.Part;
    });
    // After the sort, equal part numbers are neighbours.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].Note.Shard.Part == parts[i - 1].Note.Shard.Part) {
            return Name(parts[i - 1]) + " and " + Name(parts[i]) + " are both " +
                   PartOf(parts[i].Note);
        }
    }
    // Mismatch has already made sure that the parts agree on this number.
    const int count = parts.front().Note.Shard.Parts;
    // Part k must stand at index k - 1. Given parts 1 and 3 of 3, k = 2 finds part 3 at index 1
    // and reports part 2 missing; given 1 and 2 of 3, k = 3 runs past the end and reports part 3.
    for (int k = 1; k <= count; ++k) {
        if (static_cast<std::size_t>(k) > parts.size() ||
            parts[static_cast<std::size_t>(k) - 1].Note.Shard.Part != k) {
            return "Part " + std::to_string(k) + " of " + std::to_string(count) + " is missing (" +
                   std::to_string(parts.size()) + " of " + std::to_string(count) + " parts given)";
        }
    }
    return std::nullopt;
}

// The settings records the rows start from, from each part's settings folder.
std::optional<Refusal> ReadRecords(const std::vector<Part>& parts, SettingsRecords& records) {
    for (const Part& part : parts) {
        // Starting from the note's own hash brings the record along even for a part with a header
        // and no rows. The set has a record named by many rows read once per part.
        std::set<std::string> wanted{part.Note.Settings};
        const std::size_t column = ColumnOf(part.Rows.front(), "settings_sha256");
        for (std::size_t r = 1; r < part.Rows.size(); ++r) {
            if (const std::string_view cell = CellOf(part.Rows[r], column); !cell.empty()) {
                wanted.emplace(cell);
            }
        }
        for (const std::string& sha256 : wanted) {
            SettingsImage record{};
            if (std::string reason; !ReadRecordBeside(part.Path, sha256, record, reason)) {
                return Refusal{ExitFile, "The settings record of the rows of " + Name(part) +
                                             " is missing: " + reason};
            }
            // A hash already there from an earlier part is kept as it is; ReadRecordBeside checked
            // both against that hash.
            records.emplace(sha256, record);
        }
    }
    return std::nullopt;
}

// equivalent() sees through links and other spellings but needs files that exist. The comparison
// of normalized absolute paths also covers names such as "x/../p1.csv" for "p1.csv". Errors count
// as no match here; ReadPart reports a part that cannot be read.
bool IsOnePartOf(const fs::path& out, const std::vector<fs::path>& parts) {
    std::error_code ec;
    return std::any_of(parts.begin(), parts.end(), [&](const fs::path& part) {
        return fs::equivalent(out, part, ec) || fs::absolute(out, ec).lexically_normal() ==
                                                    fs::absolute(part, ec).lexically_normal();
    });
}

// Writes nothing to disk. After a refusal `records` may be partly filled, so the caller must use
// the two results only when nothing is returned.
std::optional<Refusal> Merge(const fs::path& out, const std::vector<fs::path>& paths,
                             std::string& merged, SettingsRecords& records) {
    if (paths.empty()) {
        return Refusal{ExitRefused, "--merge needs the tables of the parts"};
    }
    if (IsOnePartOf(out, paths)) {
        return Refusal{ExitRefused,
                       out.string() + " is one of the parts: the merge would replace it"};
    }
    const TableFormat format = TableFormatFor(out);
    // Sized beforehand, so that parts.front() can be compared with while the rest are read; the
    // first part is compared with itself and passes.
    std::vector<Part> parts(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (std::optional<Refusal> refused = ReadPart(paths[i], format, parts[i])) {
            return refused;
        }
        if (std::optional<std::string> differs = Mismatch(parts[i], parts.front())) {
            return Refusal{ExitRefused, *differs};
        }
    }
    // Has to come before the joining below, which relies on the sorted order.
    std::optional<std::string> wrong = Ordered(parts);
    if (!wrong) {
        wrong = RecordingTwice(parts);
    }
    if (wrong) {
        return Refusal{ExitRefused, *wrong};
    }
    if (std::optional<Refusal> missing = ReadRecords(parts, records)) {
        return missing;
    }
    // The first part goes in whole, and the others from the end of their header: with a header of
    // 40 bytes, from offset 40. A part with no data rows adds nothing.
    merged = parts.front().Bytes;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        merged.append(parts[i].Bytes, parts[i].Header.size());
    }
    return std::nullopt;
}

} // namespace

int MergeTables(const fs::path& out, const std::vector<fs::path>& parts, std::string& error) {
    std::string merged;
    SettingsRecords records;
    // Every check on the parts is over before the write below begins, so a refusal leaves `out`
    // and its settings folder as they were.
    if (std::optional<Refusal> refused = Merge(out, parts, merged, records)) {
        error = std::move(refused->Reason);
        return refused->Status;
    }
    if (!WriteTableWithSettings(out, merged, records, error)) {
        return ExitFile;
    }
    return ExitOk;
}

} // namespace korvelin
