// The input of the evaluation target, shared with the seed maker: the option texts, one per
// line in the order of Field, then an experiment data file image. Bytes after the image's own
// length, when they make a whole settings record, are the record the run starts from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvelin::fuzz {

enum Field : std::size_t {
    Resistance,
    ReferencePoints,
    AnalyticalPoints,
    TimeMin,
    TimeMax,
    PotentialMin,
    PotentialMax,
    ConductanceMin,
    ConductanceMax,
    AxisParts,
    EvaluateAt,   // a sample number: what a Ctrl+click picks
    AverageFirst, // the two picks of a Shift+click evaluation
    AverageSecond,
    FourierFirst,
    FourierSecond,
    Description,
    FieldCount
};

struct EvaluationInput {
    std::array<std::string_view, FieldCount> Fields{}; // empty: the option is not given
    std::span<const std::uint8_t> Rest;                // the file image, then the record
};

inline EvaluationInput SplitEvaluationInput(std::span<const std::uint8_t> bytes) {
    EvaluationInput input;
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    std::size_t at = 0;
    for (std::size_t field = 0; field < FieldCount; ++field) {
        std::size_t end = at;
        while (end < bytes.size() && text[end] != '\n') {
            ++end;
        }
        if (end == bytes.size()) {
            return input; // too few lines: the rest of the options and the file are missing
        }
        input.Fields[field] = std::string_view(text + at, end - at);
        at = end + 1;
    }
    input.Rest = bytes.subspan(at);
    return input;
}

inline std::string JoinEvaluationInput(const std::array<std::string, FieldCount>& fields,
                                       std::span<const std::uint8_t> rest) {
    std::string out;
    for (const std::string& field : fields) {
        out += field;
        out += '\n';
    }
    out.append(reinterpret_cast<const char*>(rest.data()), rest.size());
    return out;
}

} // namespace korvelin::fuzz
