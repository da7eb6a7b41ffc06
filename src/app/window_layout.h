// The main window's child controls and where they sit in the client area, in pixels: the six
// black frames of the status row, the six status fields inside them and the six tool buttons.
#pragma once

#include <array>
#include <string_view>

namespace korvelin {

struct ChildPlace {
    int X, Y, Width, Height;
};

inline constexpr std::array<ChildPlace, 6> StatusFramePlaces{{
    {-1, -1, 92, 24},
    {90, -1, 81, 24},
    {170, -1, 81, 24},
    {250, -1, 81, 24},
    {330, -1, 61, 24},
    {390, -1, 910, 24},
}};

// Status field ids.
enum StatusFieldId : int {
    ModeText = 901,
    TimeText = 902,
    PotentialText = 903,
    ConductanceText = 904,
    SampleNumberText = 905,
    ResultText = 906,
};

struct StatusFieldPlace {
    int Id;
    ChildPlace Place;
};

inline constexpr std::array<StatusFieldPlace, 6> StatusFieldPlaces{{
    {ModeText, {10, 3, 75, 18}},
    {TimeText, {100, 3, 70, 18}},
    {PotentialText, {180, 4, 70, 18}},
    {ConductanceText, {260, 4, 70, 18}},
    {SampleNumberText, {340, 4, 50, 18}},
    {ResultText, {400, 4, 230, 18}},
}};

// The fields that every paint empties; the mode field keeps its text.
inline constexpr std::array<int, 5> ValueFieldIds{TimeText, PotentialText, ConductanceText,
                                                  SampleNumberText, ResultText};

struct ToolButtonPlace {
    int Id; // the command number it runs
    std::string_view Caption;
    ChildPlace Place;
};

inline constexpr std::array<ToolButtonPlace, 6> ToolButtonPlaces{{
    {204, "&Analysis", {0, 22, 81, 25}},
    {205, "&Paramet", {80, 22, 81, 25}},
    {206, "&Descr", {160, 22, 81, 25}},
    {102, "Open", {240, 22, 81, 25}},
    {103, "Save", {320, 22, 81, 25}},
    {106, "Print", {400, 22, 81, 25}},
}};

} // namespace korvelin
