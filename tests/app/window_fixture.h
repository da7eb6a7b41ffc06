// The fixture of the main window tests: a fresh current directory, so that no settings file
// is found unless the test writes one, and a main window shown offscreen at a fixed size.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "document/sample.h"
#include "support/kit.h"

namespace korvelin {
class TemplateDialog;
}

namespace korvelin::test {

// One current-clamp series of an NWB file that other programs write.
struct ForeignNwbSeries {
    std::string Name;
    std::uint32_t SweepNumber = 1;
    std::string Electrode;
    std::vector<double> Potentials; // at 1 kHz from 0 s
    std::optional<double> BiasCurrent;
    std::string Unit = "volts";
};

// A series in volts.
ForeignNwbSeries NwbSeriesOf(std::string name, std::uint32_t sweepNumber, std::string electrode,
                             std::vector<double> potentials,
                             std::optional<double> biasCurrent = std::nullopt);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A main window in the test's directory, shown with a client area of 1000 x 700 pixels
    // and active, as after start-up.
    std::unique_ptr<MainWindow> ShowWindow();

    const std::filesystem::path& Directory() const { return directory_; }
    // Writes `bytes` to a file in the test's directory and returns its path.
    std::filesystem::path WriteFile(const std::string& name,
                                    const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) const;

    // A data file of `samples` with the default header and these time texts.
    std::filesystem::path WriteRecording(const std::string& name,
                                         const std::vector<Sample>& samples,
                                         const std::string& timeMin = "0",
                                         const std::string& timeMax = "100 s");
    // An NWB file written by our own writer: sweep k of `sweeps` as series sweep_00k on one
    // electrode, with the default header, these time texts and `current` as bias_current.
    std::filesystem::path WriteNwbRecording(const std::string& name,
                                            const std::vector<std::vector<Sample>>& sweeps,
                                            const std::string& current = "-50 pA");
    // A minimal NWB file of these series, made with the HDF5 library directly.
    std::filesystem::path WriteForeignNwb(const std::string& name,
                                          const std::vector<ForeignNwbSeries>& series);
    // Chooses `path` in the scripted open dialog and runs Open.
    void OpenThroughDialog(MainWindow& window, const std::filesystem::path& path);

private:
    std::filesystem::path previous_;
    std::optional<testing::TempDir> temp_;
    std::filesystem::path directory_;
};

// Samples t = 0, 1, 2, ... s with the potentials given (volts).
std::vector<Sample> SamplesOf(const std::vector<long double>& potentials);

QString FieldText(const MainWindow& window, int id);

// The items of the drop-down list `id` of `dialog`.
std::vector<std::string> ListItems(const TemplateDialog& dialog, int id);

inline RangeTexts Texts(std::string_view min, std::string_view max) {
    return RangeTexts{FixedText<21>(min), FixedText<21>(max)};
}

// A point in the plot whose click picks sample `index` (the middle of the frame's height);
// fails the test when no pixel column picks it.
QPoint PointPicking(const MainWindow& window, int index);

// Real mouse events on the window's surface; the modifiers reach the keyboard state as a
// user's keys would.
void Click(MainWindow& window, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClick(MainWindow& window, QPoint at);
void RightDrag(MainWindow& window, QPoint from, QPoint to,
               Qt::KeyboardModifiers releaseModifiers = Qt::NoModifier);

} // namespace korvelin::test
