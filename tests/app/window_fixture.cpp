// The fixture of the main window tests.
#include "app/window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <set>

#include "files/cpt/experiment_file.h"
#include "files/nwb/hdf5_image_writer.h"
#include "files/nwb/nwb_writer.h"
#include "graphics/surface.h"
#include "interaction/picking.h"
#include "support/test_support.h"
#include "widgets/template_dialog.h"

namespace korvelin::test {

void WindowTest::SetUp() {
    // Saved before anything can fail: TearDown also runs after a failed SetUp and returns to this
    // directory.
    previous_ = std::filesystem::current_path();
    temp_.emplace();
    ASSERT_FALSE(temp_->path().empty());
    directory_ = temp_->path();
    // The window looks for its settings file in the current directory, so each test has to run in
    // its own.
    std::filesystem::current_path(directory_);
}

void WindowTest::TearDown() {
    // The process leaves the directory before the object that owns it is destroyed, so that it
    // never stands in a directory that is gone.
    std::filesystem::current_path(previous_);
    temp_.reset();
}

// The settings are read while the window starts, so a test that needs a settings file must write
// it before this call. The caller owns the window.
std::unique_ptr<MainWindow> WindowTest::ShowWindow() {
    auto window = std::make_unique<MainWindow>();
    window->show();
    // The difference of the two sizes is what the menu bar and the rest take up. If a window of
    // 600 x 460 has a surface of 600 x 400, the new size is 1000 x 760 and the surface gets 1000 x
    // 700.
    window->resize(window->size() - window->ClientSurface().size() + QSize(1000, 700));
    window->activateWindow();
    // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ProcessEvents();
    return window;
}

std::filesystem::path WindowTest::WriteFile(const std::string& name,
                                            const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = directory_ / name;
    testing::WriteBytes(path, bytes);
    return path;
}

std::vector<std::uint8_t> WindowTest::ReadFile(const std::filesystem::path& path) const {
    return testing::ReadBytes(path);
}

std::filesystem::path WindowTest::WriteRecording(const std::string& name,
                                                 const std::vector<Sample>& samples,
                                                 const std::string& timeMin,
                                                 const std::string& timeMax) {
    ExperimentHeader header = ExperimentHeader::Defaults();
    // Only the texts are replaced; the rest of the header keeps its defaults.
    header.TimeRangeText = Texts(timeMin, timeMax);
    return testing::WriteRecording(directory_ / name, samples, header);
}

std::filesystem::path WindowTest::WriteNwbRecording(const std::string& name,
                                                    const std::vector<std::vector<Sample>>& sweeps,
                                                    const std::string& current) {
    NwbRecordingFile file;
    for (std::size_t k = 0; k < sweeps.size(); ++k) {
        ExperimentData data{sweeps[k], ExperimentHeader::Defaults()};
        data.Header.TimeRangeText = Texts("0", "100 s");
        data.Header.CurrentText.Set(current);
        // Sweep numbers start at 1, so sweeps[0] becomes sweep 1. The data is moved, as it is not
        // needed after this.
        file.Sweeps.push_back({static_cast<std::uint32_t>(k + 1), std::move(data)});
    }
    std::vector<std::uint8_t> image;
    std::string error;
    // A failure is reported with the writer's own error text, but the function goes on and writes
    // whatever image it has.
    EXPECT_TRUE(MakeNwbImage(file, image, error)) << error;
    return WriteFile(name, image);
}

ForeignNwbSeries NwbSeriesOf(std::string name, std::uint32_t sweepNumber, std::string electrode,
                             std::vector<double> potentials, std::optional<double> biasCurrent) {
    // Unit is not a parameter and keeps its default "volts"; a test that needs another unit
    // changes it in the returned value.
    ForeignNwbSeries made;
    made.Name = std::move(name);
    made.SweepNumber = sweepNumber;
    made.Electrode = std::move(electrode);
    made.Potentials = std::move(potentials);
    made.BiasCurrent = biasCurrent;
    return made;
}

std::filesystem::path WindowTest::WriteForeignNwb(const std::string& name,
                                                  const std::vector<ForeignNwbSeries>& series) {
    std::vector<std::uint8_t> image;
    {
        Hdf5ImageWriter writer;
        // Parent groups are made first, from the outside in, before anything is placed below them.
        writer.Group("/acquisition");
        writer.Group("/general");
        writer.Group("/general/intracellular_ephys");
        std::set<std::string> electrodes;
        for (const ForeignNwbSeries& one : series) {
            const std::string at = "/acquisition/" + one.Name;
            const std::string electrode = "/general/intracellular_ephys/" + one.Electrode;
            // insert().second is true only for a name not seen before. Two series on the same
            // electrode thus share one group, and both link to it.
            if (electrodes.insert(one.Electrode).second) {
                writer.Group(electrode);
            }
            writer.Group(at);
            writer.TextAttribute(at, "neurodata_type", "CurrentClampSeries");
            writer.UInt32Attribute(at, "sweep_number", one.SweepNumber);
            writer.SoftLink(at + "/electrode", electrode);
            writer.Doubles(at + "/data", one.Potentials);
            writer.TextAttribute(at + "/data", "unit", one.Unit);
            writer.DoubleScalar(at + "/starting_time", 0.0);
            // The start at 0 s and the rate of 1000 per second fix the times: value 0 is at 0 s
            // and value 250 at 0.25 s.
            writer.DoubleAttribute(at + "/starting_time", "rate", 1000.0);
            // Without a bias current the dataset is left out altogether, which is a different file
            // from one that stores 0.
            if (one.BiasCurrent) {
                writer.DoubleScalar(at + "/bias_current", *one.BiasCurrent);
            }
        }
        EXPECT_TRUE(writer.TakeImage(image)) << writer.Error();
    }
    return WriteFile(name, image);
}

void WindowTest::OpenThroughDialog(MainWindow& window, const std::filesystem::path& path) {
    FileDialogResult answer;
    answer.Confirmed = true;
    answer.Path = path.string();
    answer.Title = path.filename().string();
    answer.LastDirectory = path.parent_path().string();
    // The answer must be queued before Open is dispatched, since the command asks for it. For the
    // file a.cpt in the test directory the title is "a.cpt" and the last directory is the test
    // directory.
    ScriptedDialogs().QueueOpen(answer);
    window.Dispatch(CommandSource::Command, CmOpen);
}

std::vector<Sample> SamplesOf(const std::vector<long double>& potentials) {
    std::vector<Sample> samples;
    for (std::size_t i = 0; i < potentials.size(); ++i) {
        // The index serves as the time in seconds: {0.5, 0.6} gives samples at 0 s and 1 s. The
        // third value stays at its default, and an empty list gives no samples.
        samples.push_back(
            Sample{Real::Make(static_cast<long double>(i)), Real::Make(potentials[i]), Real()});
    }
    return samples;
}

QString FieldText(const MainWindow& window, int id) {
    // The id must belong to an existing field, because the result is used without a check.
    return window.StatusField(id)->text();
}

std::vector<std::string> ListItems(const TemplateDialog& dialog, int id) {
    std::vector<std::string> items;
    const auto* list = qobject_cast<const QComboBox*>(dialog.Control(id));
    // A control that is not a drop-down list gives a null pointer and so an empty result, the same
    // as a list without items.
    for (int k = 0; list != nullptr && k < list->count(); ++k) {
        items.push_back(list->itemText(k).toStdString());
    }
    return items;
}

QPoint PointPicking(const MainWindow& window, int index) {
    // The cast is there only to reach Doc() from a const window; the document is read and not
    // changed.
    const Document& doc = const_cast<MainWindow&>(window).Doc();
    // Scans the columns strictly inside the frame from left to right and returns the first that
    // picks the sample. PickSample itself decides, so the point follows the program's own picking
    // rule.
    for (int x = doc.PlotRect.Left + 1; x < doc.PlotRect.Right; ++x) {
        if (PickSample(doc, x) == index) {
            return QPoint(x, (doc.PlotRect.Top + doc.PlotRect.Bottom) / 2);
        }
    }
    // The failure is recorded without stopping the test, and the caller then gets the point 0, 0.
    ADD_FAILURE() << "no pixel column picks sample " << index;
    return QPoint();
}

void Click(MainWindow& window, QPoint at, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(&window.ClientSurface(), Qt::LeftButton, modifiers, at);
    ProcessEvents();
}

void DoubleClick(MainWindow& window, QPoint at) {
    QTest::mouseDClick(&window.ClientSurface(), Qt::LeftButton, Qt::NoModifier, at);
    ProcessEvents();
}

namespace {

void SendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers) {
    // Qt's convention is followed here: a move names no button of its own, while press and release
    // name the right one. The buttons argument is the state after the event, so it is empty on
    // release.
    QMouseEvent event(type, QPointF(at), target.mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton, buttons,
                      modifiers);
    QApplication::sendEvent(&target, &event);
}

} // namespace

void RightDrag(MainWindow& window, QPoint from, QPoint to, Qt::KeyboardModifiers releaseModifiers) {
    QWidget& surface = window.ClientSurface();
    SendMouse(surface, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::NoModifier);
    // The move is sent in two steps, so the surface sees an intermediate position as in a real
    // drag. From (100, 100) to (200, 140) the first stop is (150, 120).
    const QPoint middle = (from + to) / 2;
    SendMouse(surface, QEvent::MouseMove, middle, Qt::RightButton, Qt::NoModifier);
    SendMouse(surface, QEvent::MouseMove, to, Qt::RightButton, Qt::NoModifier);
    // The modifiers are attached to the release alone; press and moves go without, so a test can
    // show what a key held at the end of the drag does.
    SendMouse(surface, QEvent::MouseButtonRelease, to, Qt::NoButton, releaseModifiers);
    ProcessEvents();
}

} // namespace korvelin::test
