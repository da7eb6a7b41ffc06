// korvelin-make-cpt: from a text table to the images of the experiment data files to write,
// with the checks on the whole recording (its length, its units, its ranges) done first.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/cpt/experiment_file.h"
#include "files/nwb/nwb_writer.h" // NwbStimulus
#include "make_cpt.h"
#include "output/output_io.h" // NamedBy

namespace korvelin::makecpt {

struct OutputFile {
    std::string Path;
    std::vector<std::uint8_t> Bytes;
    // For an NWB output, the recording itself instead of Bytes: a series holds a sweep of any
    // length, where an experiment data file holds at most MaxSamples samples.
    std::optional<ExperimentData> Data = std::nullopt;
    std::string Summary; // "out.cpt: 3000 samples, time 0 to 3 s, ..."
    // A part or a sweep ("out-01.cpt", "out-s01.cpt") has a name the program made from -o:
    // never followed through a link.
    NamedBy Named = NamedBy::User;
    // For an NWB output, the command current of the recording where its protocol gives it.
    std::optional<NwbStimulus> Stimulus = std::nullopt;
};

struct Conversion {
    std::vector<OutputFile> Files; // one, or the parts of --split in order
    // With --split, the earlier parts beyond this run's count: removed with the writing.
    std::vector<std::string> Removed;
    std::vector<std::string> Warnings;
    std::vector<std::string> Notes; // what the user may want to know, such as unused columns
    std::string Channel;            // of an ABF input: what an NWB file names the electrode after
};

// Whether the recordings go into one NWB file, each whole: -o OUT.nwb without --split.
bool WritesNwb(const Options& options);

// The file of one recording at `path`: for an NWB output the recording itself, otherwise the
// image of the experiment data file.
OutputFile RecordingFile(const Options& options, ExperimentData data, std::string path);

// Reads the whole input and makes every file in memory; nothing is written here. On failure
// `error` says why and `conversion` is left as it was.
bool Convert(const Options& options, std::istream& in, Conversion& conversion, std::string& error);

// One recording to make into files, and what its input says beyond the samples.
struct RecordingOutput {
    std::string Output;                    // the file, or the name --split numbers
    std::string Subject = "the recording"; // how the message about too many samples names it
    std::optional<Real> Period;            // the input's own period, times --every
    std::vector<std::pair<int, std::string>> Lines; // header lines the command line leaves free
};

// Adds `note` to the notes of `conversion`, unless it is empty.
void AddNote(std::string note, Conversion& conversion);

// Checks `recording` as a whole and adds its file, or the parts of --split, to `conversion`.
bool AddRecording(const Options& options, const Recording& recording, const RecordingOutput& output,
                  Conversion& conversion, std::string& error);

// Why a recording of `rows` samples, of which --every keeps `kept`, is too long for the
// output, or empty when it fits: an experiment data file holds at most MaxSamples (the message
// suggests --split and --every), an NWB series as many as are read back (MaxNwbSeriesSamples).
std::string TooLong(const Options& options, const RecordingOutput& output, std::size_t kept,
                    std::size_t rows);

// How many samples of a table to keep: as many as the output holds, so that a recording too
// long for it costs no memory beyond that while its rows are still read and counted.
std::size_t KeptSamples(const Options& options);

// The name of sweep `number` of `count` for --sweep all: "out.cpt" gives "out-s01.cpt".
std::string SweepPath(const std::string& output, std::size_t number, std::size_t count);

// Writes every file of `conversion` through the program's one checked writer and removes the
// earlier parts, all of it or, when one fails, none: the files already in place are put back
// as they were. On failure `error` is "Cannot write NAME: reason".
bool WriteConversion(const Conversion& conversion, std::string& error);

// The name of part `index` (from 1) of `count`: "out.cpt" gives "out-01.cpt"; more than 99
// parts get three digits, and so on.
std::string PartPath(const std::string& output, std::size_t index, std::size_t count);

} // namespace korvelin::makecpt
