// The stimulus part of an ABF header: the analog outputs with their units, holding levels and
// epoch tables, and the user lists that vary a parameter from sweep to sweep. From these the
// measuring current of a current-clamp sweep follows, where the file states it beyond doubt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvelin {

enum class AbfEpochType { Off = 0, Step = 1, Ramp = 2 };

struct AbfEpoch {
    int Type = 0; // AbfEpochType, or another shape (pulse train, triangle ...)
    double InitLevel = 0;
    double LevelIncrement = 0;     // per sweep
    std::int64_t InitDuration = 0; // samples of one channel
    std::int64_t DurationIncrement = 0;
};

struct AbfOutput {
    std::string Unit; // UTF-8 ("pA", "mV")
    double Holding = 0;
    bool WaveformEnabled = false;
    int WaveformSource = 0;      // 1: the epoch table; 2: a stimulus file
    bool KeepsLastLevel = false; // after the epochs and between sweeps: not the holding level
    std::vector<AbfEpoch> Epochs;
};

struct AbfUserList {
    bool Enabled = false;
    int Parameter = 0; // which parameter the list varies
    bool Repeat = false;
    std::string Values; // "-200, -150, -100,"
};

struct AbfProtocol {
    std::string Unreadable; // why the header's stimulus could not be read; empty when read
    std::size_t ActiveOutput = 0;
    std::vector<AbfOutput> Outputs;
    std::vector<AbfUserList> Lists;
    int EpochLevelParameter = 0; // a list's Parameter for epoch 0's level; epoch k adds k
};

// Caps on what a header's tables may announce, far beyond what acquisition programs write.
inline constexpr std::size_t MaxAbfOutputs = 16;
inline constexpr std::size_t MaxAbfEpochs = 400;
inline constexpr std::size_t MaxAbfLists = 16;

// The measuring current of sample `sample` (counted in the sweep's own samples) of `sweep`
// (from 0) of a sweep of `sweepSamples` samples, as the protocol gives it: the level of the
// step epoch that holds the sample minus the holding level, in amperes. `command` is the
// channel that records the command current, if any, in amperes per sample of the sweep: where
// it disagrees with the protocol by more than 5 %, the current is refused naming both.
struct AbfProtocolCurrent {
    std::optional<double> Amperes;
    std::string Text; // the current as the header keeps it ("50 pA")
    std::string Why;  // why the protocol gives no current, when it does not
};
AbfProtocolCurrent ProtocolCurrentAt(const AbfProtocol& protocol, std::size_t sweep,
                                     std::uint64_t sweepSamples, std::uint64_t sample,
                                     const std::vector<double>* command,
                                     const std::string& commandName);

// The command current of `sweep` as the protocol plays it, in amperes at samples 0, every,
// 2 x every ... of a sweep of `sweepSamples` samples, laid out as ProtocolCurrentAt lays it:
// the holding level over the first 1/64 of the sweep and after the epochs, each step epoch's
// level in this sweep (its increment and a user list of its level applied). Nothing, with
// the reason, where the file does not state it beyond doubt: an output not in a unit of
// current, not enabled or played from a stimulus file, one that keeps the last epoch's level
// between sweeps, an epoch that is neither off nor a step (the samples of a ramp depend on
// how the acquisition program rounds), a user list of anything but an epoch's level. `command`
// is the channel that records the command current, if any, in amperes per sample of the sweep
// (every sample): each epoch and the holding level after them must agree with it as
// ProtocolCurrentAt's current does (within 5 % of the step, or of the output's least step for an
// epoch at the holding level), else the waveform is refused naming both.
struct AbfProtocolStimulus {
    std::vector<double> Amperes; // empty when the protocol does not give the waveform
    std::string Why;
};
AbfProtocolStimulus ProtocolStimulusOf(const AbfProtocol& protocol, std::size_t sweep,
                                       std::uint64_t sweepSamples, std::uint64_t every,
                                       const std::vector<double>* command,
                                       const std::string& commandName);

// The factor that takes a value in `unit` to amperes, or nothing for a unit that is not one
// of current ("pA", "nA", "µA", "uA", "mA", "A").
std::optional<double> AmperesPerUnit(const std::string& unit);

} // namespace korvelin
