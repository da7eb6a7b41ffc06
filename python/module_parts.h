// The parts of the Python module and what they share: the recording they hand each other and
// the two errors that become the module's RefusedError and FileError.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "files/cpt/experiment_file.h"

namespace korvelin::python {

namespace py = pybind11;

// A recording in memory: its samples and header, and the file it was read from, if any.
struct PyRecording {
    ExperimentData Data;
    std::string Path;
    std::optional<std::size_t> AbfSweep; // of a sweep read from an ABF file, from 0
    std::string AbfChannel;              // its channel
    std::string AbfChannelGiven;         // the channel as asked for (empty: the default)
    int AbfEvery = 1;                    // every K-th sample read
    std::string Sha256;                  // of the file read; empty for one made from arrays
    bool CurrentKnown = true;            // false for an ABF sweep until a current is given
};

// A refused value or option, with the program's own message.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A file that cannot be read, is not an experiment data file, or cannot be written.
struct FileProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void BindRecording(py::module_& m);
void BindEvaluation(py::module_& m);

} // namespace korvelin::python
