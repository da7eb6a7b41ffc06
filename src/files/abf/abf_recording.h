// One sweep of one channel of an ABF recording as the samples of an experiment data file: the
// choice of the sweeps and of the potential channel that the tools' --sweep and --channel
// make, the samples in volts with times from the sweep's start, and the header lines that say
// where they come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/experiment_header.h"
#include "document/sample.h"
#include "files/abf/abf_file.h"
#include "files/cpt/experiment_file.h"

namespace korvelin {

// --sweep: "all", or one sweep counted from 1 as the acquisition program shows them.
struct AbfSweepChoice {
    bool All = false;
    std::size_t Number = 1;
};
bool ParseAbfSweepChoice(std::string_view text, AbfSweepChoice& choice);

// --sweep, --every and --channel read with their refusals, worded alike wherever they are
// given: `name` is the option as that face names it ("--sweep", or Python's "sweep"). Each
// returns the refusal, or an empty text when the value is stored. --every takes 1 to `most`;
// --channel takes any text but an empty one, which names no channel.
std::string ReadAbfSweepChoice(std::string_view name, std::string_view text,
                               AbfSweepChoice& choice);
std::string ReadAbfEvery(std::string_view name, std::string_view text, int& every,
                         int most = std::numeric_limits<int>::max());
std::string ReadAbfChannelChoice(std::string_view name, std::string_view text,
                                 std::string& channel);

// The sweeps (from 0) that `choice` names. On failure `error` says how many there are.
bool ChooseAbfSweeps(const AbfLayout& layout, const AbfSweepChoice& choice,
                     std::string_view fileName, std::vector<std::size_t>& sweeps,
                     std::string& error);

// The channel (from 0) that --channel names: its number from 1, or its name, spaces and case
// aside. Without a choice, the first channel in a unit of potential. A channel in another
// unit is refused, and the message names every channel with its unit.
bool ChooseAbfChannel(const AbfLayout& layout, std::string_view choice, std::string_view fileName,
                      std::size_t& channel, std::string& error);

struct AbfSweepSamples {
    std::vector<Sample> Samples; // every `every`-th sample, at most `keep` of them
    std::size_t Total = 0;       // the samples of the sweep
    Extended Period = 0;         // seconds between two samples of the sweep
    Real Lowest;                 // the least and the greatest potential of Samples
    Real Highest;
};

// The samples of `sweep` of the potential channel `channel`: times from the start of the
// sweep, potentials in volts. On failure `error` says why (a value beyond what a stored
// number holds, samples that cannot be read).
bool ReadAbfSweepSamples(AbfFile& file, std::size_t sweep, std::size_t channel, int every,
                         std::size_t keep, AbfSweepSamples& samples, std::string& error);
// The same from `values`, the channel's values of samples 0, every, 2 x every ... as read.
bool AbfSweepSamplesOf(const AbfLayout& layout, std::size_t sweep, std::size_t channel, int every,
                       const std::vector<double>& values, AbfSweepSamples& samples,
                       std::string& error);

// The time of sample k, k x period, and a value in volts, `value` / `unitsPerVolt` (1, 1e3 or
// 1e6), each formed as in x87 arithmetic and rounded to a Real; nullopt beyond a Real's range.
std::optional<Real> AbfSampleTime(std::uint64_t k, double period);
std::optional<Real> AbfVolts(double value, double unitsPerVolt);

// The header lines (number, UTF-8 text) that say where a sweep comes from: the acquisition
// date and time of day (lines 0 and 1) when the file's are possible, then as comments the
// file, the sweep and channel, and the protocol when the file names one.
std::vector<std::pair<int, std::string>> AbfDescriptionLines(const AbfLayout& layout,
                                                             std::string_view fileName,
                                                             std::size_t sweep,
                                                             std::size_t channel);
// Sets header line `line` to `utf8` in Windows ANSI: a character it lacks becomes '?', and
// the text is cut to what the line holds.
void SetHeaderLine(ExperimentHeader& header, int line, std::string_view utf8);

// The "sweep 2 has 3000000000 samples, more than the 2147483647 a recording holds" head of the
// message about a sweep that is too long for memory, and the --every that makes it fit.
std::string SweepTooLong(std::size_t sweep, std::size_t total, int every);
int EveryToFit(std::size_t total);

// An ABF file holds the command waveform, not the measuring current the conductance rests on,
// so a sweep is evaluated or converted only with a current that the user gives.
inline constexpr std::string_view AbfCurrentMissing =
    "the measuring current of an ABF recording is not in the file: give --current";

// One sweep of an ABF file read as a whole experiment data file, with the defaults' header,
// the sampling period times `every`, axis ranges that hold the samples and the description
// lines: what korvelin-make-cpt writes for it without options.
struct AbfSweepRun {
    std::string Channel;   // --channel; empty for the first channel of potential
    std::size_t Sweep = 0; // from 0
    int Every = 1;
};
// `channelName` is set as soon as the channel is chosen, for a failure's message too.
bool ReadAbfExperimentData(const std::filesystem::path& path, const AbfSweepRun& run,
                           ExperimentData& data, std::string& channelName, std::string& error);

// The channel that records the command current while `channel` is recorded: the first other
// channel in a unit of current; nothing when there is none.
std::optional<std::size_t> AbfCommandChannel(const AbfLayout& layout, std::size_t channel);

// The command current of `sweep` at samples 0, every, 2 x every ... as its protocol gives it
// (ProtocolStimulusOf) while the potential channel `channel` was recorded in current clamp
// (a channel in another unit gives none), held against the command channel where the file
// records one, read whole; a command channel that cannot be read, or has more samples than
// MaxAbfCommandSamples (128 MB of values), leaves the waveform unknown.
inline constexpr std::uint64_t MaxAbfCommandSamples = std::uint64_t{1} << 24;
AbfProtocolStimulus ReadAbfStimulus(AbfFile& file, std::size_t sweep, std::size_t channel,
                                    int every);

// The steps of ReadAbfExperimentData, for a reader that holds the file's values itself.
// The channel's name as rows and messages give it: its name, else its number from 1.
std::string AbfChannelName(const AbfLayout& layout, std::size_t channel);
// The message about `run`'s sweep when it has more samples than a recording holds, before
// anything of it is read; empty when it fits.
std::string AbfSweepTooLong(const AbfLayout& layout, std::string_view fileName,
                            const AbfSweepRun& run);
// The samples of a sweep, read, as the whole experiment data file.
ExperimentData AbfExperimentDataOf(const AbfLayout& layout, std::string_view fileName,
                                   const AbfSweepRun& run, std::size_t channel,
                                   AbfSweepSamples samples);

} // namespace korvelin
