// korvelin-make-cpt: the samples of a text table: which columns hold time and potential, in
// which units, and the checks that every sample passes before anything is written.
#pragma once

#include <cstddef>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "column_units.h"
#include "document/sample.h"

namespace korvelin::makecpt {

struct ColumnSetup {
    int TimeColumn = 1; // counted from 1
    int PotentialColumn = 2;
    std::optional<ColumnUnit> TimeUnit; // from the command line; wins over the column titles
    std::optional<ColumnUnit> PotentialUnit;
    int Every = 1; // keeps rows 0, Every, 2 x Every ...
    // At most this many samples are kept; the rows after them are still read and checked.
    std::size_t Keep = std::numeric_limits<std::size_t>::max();
};

enum class UnitSource { Default, Title, Option };

struct Recording {
    std::vector<Sample> Samples; // the kept rows, in order
    std::size_t Rows = 0;        // every data row of the input
    std::size_t Columns = 0;     // cells per row
    std::vector<std::string> Titles;
    ColumnUnit TimeUnit{"s", 0};
    ColumnUnit PotentialUnit{"V", 0};
    UnitSource TimeUnitSource = UnitSource::Default;
    UnitSource PotentialUnitSource = UnitSource::Default;
    // Over all rows, kept or not:
    Extended FirstTime = 0;
    Extended LastTime = 0;
    Extended ShortestStep = 0;
    Extended LongestStep = 0;
    std::size_t AboveTenVolts = 0; // rows whose potential exceeds 10 V in magnitude
};

// The note that names the columns of `recording` that are none of `used` (counted from 1),
// with their titles where the file has one for each column; empty when every column is used.
std::string UnusedColumnsNote(const Recording& recording, const std::vector<int>& used);

// Reads every row of `in`. On failure `error` names the line (and the column of a bad cell)
// and `recording` is left as it was.
bool ReadRecording(std::istream& in, const ColumnSetup& setup, Recording& recording,
                   std::string& error);

} // namespace korvelin::makecpt
