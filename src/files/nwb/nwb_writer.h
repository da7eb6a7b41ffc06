// Recordings as an NWB 2.7 file (Neurodata Without Borders, on HDF5), made in memory: the
// sweeps of one electrode as current-clamp series with the icephys tables, and, when given,
// the evaluation of one sweep in a processing module. The same input gives the same bytes:
// identifiers and object ids are derived from the content and HDF5 keeps no time stamps.
//
//   /session_start_time          the first sweep's header date and time of day
//   /session_description         its header lines, one per line
//   /general/devices/amplifier
//   /general/intracellular_ephys/ELECTRODE       linked to the device
//   /acquisition/sweep_NNN       CurrentClampSeries: data (volts, float64), starting_time and
//                                rate or timestamps, gain, bias_current, sweep_number; its
//                                comments hold the whole experiment header for reading back
//   /stimulus/presentation/sweep_NNN   CurrentClampStimulusSeries, for a sweep given one:
//                                data (amperes, float64) on the response's times, gain,
//                                sweep_number, stimulus_description
//   /general/intracellular_ephys/intracellular_recordings, simultaneous_recordings,
//                                sequential_recordings: one row per sweep
//   /processing/evaluation/conductance   TimeSeries in siemens, on the sweep's times
//   /processing/evaluation/results       the results row as a table of texts, with the
//                                        settings record as the column settings_record
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/cpt/experiment_file.h"

namespace korvelin {

// The current the amplifier was commanded to pass during a sweep, where the protocol gives it.
struct NwbStimulus {
    std::vector<double> Amperes; // one value per sample of the sweep
    std::string Description;     // the stimulus_description of the stimulus and the response
};

struct NwbSweep {
    std::uint32_t SweepNumber = 1; // as the acquisition counts them, from 1
    ExperimentData Data;           // the stored samples and the header they came with
    std::optional<NwbStimulus> Stimulus = std::nullopt; // none unless the protocol gives it
};

// What the evaluation of one sweep gives, as plain data.
struct NwbEvaluation {
    std::size_t Sweep = 0;           // index into NwbRecordingFile::Sweeps
    std::vector<double> Conductance; // siemens, one value per sample of that sweep
    std::vector<std::pair<std::string, std::string>> Row; // column name and cell, UTF-8
    std::vector<std::uint8_t> SettingsRecord;             // the record the run started from
};

struct NwbRecordingFile {
    std::vector<NwbSweep> Sweeps;        // all on one electrode
    std::string Electrode = "electrode"; // the channel's name, UTF-8
    std::optional<NwbEvaluation> Evaluation;
};

// The file's bytes. Refused with `error` saying why: no sweeps, a measuring current that does
// not parse, a stimulus or an evaluation whose lengths or column names do not fit.
bool MakeNwbImage(const NwbRecordingFile& file, std::vector<std::uint8_t>& image,
                  std::string& error);

// The name of the series of sweep `number` in /acquisition: sweep_001 ...
std::string NwbSeriesName(std::uint32_t number);

} // namespace korvelin
