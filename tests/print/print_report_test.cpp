// The Print command end to end: the print dialog's choice, the PDF it writes and what that
// PDF shows when rendered, and the PDF written without a dialog.
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

#include "dialogs/page_setup_dialog.h"
#include "print/print_fixtures.h"
#include "print/print_job.h"
#include "print/print_report.h"
#include "print/report_geometry.h"
#include "print/report_pdf.h"
#include "printer/printer_device.h"
#include "support/test_support.h"
#include "widgets/message_box.h"

namespace korvelin {
namespace {

constexpr int RenderDpi = 50;

bool IsDark(QRgb p) {
    return qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128;
}
bool IsInk(QRgb p) {
    return qRed(p) < 192 || qGreen(p) < 192 || qBlue(p) < 192;
}
bool IsBlue(QRgb p) {
    return qBlue(p) > 160 && qRed(p) < 128 && qGreen(p) < 128;
}

// Pixels of a centimetre position on a page rendered at RenderDpi.
int At(Extended cm) {
    return static_cast<int>(cm / 2.54L * RenderDpi);
}

// The column of the frame's left edge: the first column with a dark pixel on most rows
// between the top and bottom of the frame.
int LeftFrameColumn(const QImage& page) {
    for (int x = 0; x < page.width(); ++x) {
        int dark = 0;
        for (int y = At(3); y < At(20); ++y) {
            dark += IsDark(page.pixel(x, y)) ? 1 : 0;
        }
        if (dark > (At(20) - At(3)) * 9 / 10) {
            return x;
        }
    }
    return -1;
}

class PrintReportTest : public testing::Test {
protected:
    void SetUp() override {
        if (!test::HavePdfTools()) {
            GTEST_SKIP() << "the poppler tools are needed to read the PDF back";
        }
    }

    QImage PrintAndRender(const QString& path) {
        ScriptedDialogs().QueuePrint(path);
        PrintReport(nullptr, document_, record_);
        EXPECT_TRUE(MessageBoxLog::Taken().empty());
        EXPECT_EQ(test::PdfPageCount(path), 1);
        return test::RenderPdf(path, RenderDpi);
    }

    test::PdfTarget target_;
    Document document_ = test::RecordedDocument();
    PrintDialogRec record_;
};

// The page as a 300-dpi printer prints it: the frame at its margins, the title band, the
// text block, and both curves in the lower half, the potential in the line colour.
TEST_F(PrintReportTest, WritesTheReportToThePdfChosenInTheDialog) {
    const QImage page = PrintAndRender(target_.Path());
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), At(21.0L), 1); // A4
    EXPECT_NEAR(LeftFrameColumn(page), At(2), 1);
    const int top = At(1), bottom = At(25), left = At(2), right = At(18);
    const int head = top + (bottom - top) / 12, mid = (top + bottom) / 2;
    int titleInk = 0, titleInkX = 0, textInk = 0, blueAbove = 0, blueBelow = 0, darkBelow = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            const bool inside = x > left + 2 && x < right - 2;
            if (!inside || y <= top + 2 || y >= bottom - 2) {
                continue;
            }
            if (y < head - 2) {
                titleInk += IsInk(p) ? 1 : 0;
                titleInkX += IsInk(p) ? x : 0;
            } else if (y > head + 2 && y < mid - 2) {
                textInk += IsInk(p) ? 1 : 0;
                blueAbove += IsBlue(p) ? 1 : 0;
            } else if (y > mid + 2) {
                blueBelow += IsBlue(p) ? 1 : 0;
                darkBelow += IsDark(p) ? 1 : 0;
            }
        }
    }
    ASSERT_GT(titleInk, 20);
    EXPECT_NEAR(titleInkX / titleInk, (left + right) / 2, 4); // the title is centred
    EXPECT_GT(textInk, 300); // a block of text, whichever sans-serif face the system has
    EXPECT_EQ(blueAbove, 0);
    EXPECT_GT(blueBelow, 100);
    EXPECT_GT(darkBelow, 100); // conductance curve, zero line and ticks
}

// A dialog set to landscape still prints the portrait page the report is laid out for, with
// the bottom of the frame on it; the printer itself is set to portrait, for paper too.
TEST_F(PrintReportTest, PrintsPortraitWhateverTheDialogSays) {
    ScriptedDialogs().QueuePrint(target_.Path(), QPageLayout::Landscape);
    PrintReport(nullptr, document_, record_);
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    EXPECT_EQ(record_.Printer().pageLayout().orientation(), QPageLayout::Portrait);
    const QImage page = test::RenderPdf(target_.Path(), RenderDpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), At(21.0L), 1);
    EXPECT_NEAR(page.height(), At(29.7L), 1);
    int bottomEdge = 0; // dark pixels of the frame's bottom line, 25 cm down
    for (int y = At(25) - 2; y <= At(25) + 2 && y < page.height(); ++y) {
        for (int x = At(2); x < At(18); ++x) {
            bottomEdge += IsDark(page.pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(bottomEdge, (At(18) - At(2)) * 9 / 10);
}

TEST_F(PrintReportTest, PageSetupChangesShowOnTheNextPrint) {
    EXPECT_NEAR(LeftFrameColumn(PrintAndRender(target_.Path("first.pdf"))), At(2), 1);
    WhenDialogOpens([](TemplateDialog& d) {
        TypeInto(d, MarginLeftEdit, "4");
        PressButton(d, TemplateDialog::OkId);
    });
    RunPageSetupDialog(nullptr, document_.GraphSettings);
    EXPECT_NEAR(LeftFrameColumn(PrintAndRender(target_.Path("second.pdf"))), At(4), 1);
}

// The window takes commands while the page spools; a second Print then would clear the
// running job's cancel request and print over its page, so it is ignored.
TEST_F(PrintReportTest, PrintWhileSpoolingIsIgnored) {
    WhenDialogOpens([this](TemplateDialog&) { PrintReport(nullptr, document_, record_); });
    PrintAndRender(target_.Path());
    EXPECT_EQ(ScriptedDialogs().PrintRequests(), 1);
}

TEST_F(PrintReportTest, CancelledPrintDialogPrintsNothing) {
    ScriptedDialogs().QueuePrint(std::nullopt);
    PrintReport(nullptr, document_, record_);
    EXPECT_EQ(ScriptedDialogs().PrintRequests(), 1);
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    EXPECT_FALSE(QFile::exists(target_.Path()));
}

// A printer that cannot be opened is named as such once, and nothing is drawn.
TEST_F(PrintReportTest, NoPrinterIsReported) {
    ScriptedDialogs().QueuePrint(QString());
    PrintReport(nullptr, document_, record_);
    const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, NoPrinterMessage);
    EXPECT_EQ(shown[0].Icon, MessageIcon::Stop);
}

// A line wider than the text block is cut at its edge, inside the frame: on the page, and in
// the text that a reader copies from the PDF, which holds no more than the page shows.
TEST_F(PrintReportTest, AWideLineIsCutAtTheTextBlockOnThePageAndInItsText) {
    document_.DescriptionText.Set("Name: " + std::string(120, 'W') + "\r\nend");
    std::string error;
    const QString path = target_.Path("wide.pdf");
    ASSERT_TRUE(WriteReportPdf(document_, path.toStdString(), error)) << error;
    const ReportGeometry g = ComputeReportGeometry(document_.GraphSettings, 300, 300);
    const Rect block = g.TextBlock();
    const auto points = [](int at300) { return at300 * 72.0 / 300; };
    const std::vector<test::PdfWord> words = test::PdfWords(path);
    const auto wide = std::find_if(words.begin(), words.end(), [](const test::PdfWord& w) {
        return w.Text.starts_with("WWWWWWWWWW");
    });
    ASSERT_NE(wide, words.end());
    const double glyph = (wide->Right - wide->Left) / static_cast<double>(wide->Text.size());
    EXPECT_LE(wide->Right, points(block.Right) + glyph) << wide->Text.size() << " letters";
    EXPECT_GT(wide->Right, points(block.Right) - glyph);
    EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                            [](const test::PdfWord& w) { return w.Text == "end"; }));

    const QImage page = test::RenderPdf(path, RenderDpi);
    ASSERT_FALSE(page.isNull());
    const auto pixel = [](int at300) { return at300 * RenderDpi / 300; };
    int beyond = 0; // ink between the text block's edge and the frame, in the block's rows
    for (int y = pixel(block.Top); y < pixel(block.Bottom) - 2; ++y) {
        for (int x = pixel(block.Right) + 2; x < pixel(g.R) - 1; ++x) {
            beyond += IsInk(page.pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_EQ(beyond, 0);
}

TEST_F(PrintReportTest, HeadlessPdfAndItsErrors) {
    std::string error;
    const QString path = target_.Path("batch.pdf");
    ASSERT_TRUE(WriteReportPdf(document_, path.toStdString(), error)) << error;
    EXPECT_EQ(test::PdfPageCount(path), 1);
    EXPECT_NEAR(LeftFrameColumn(test::RenderPdf(path, RenderDpi)), At(2), 1);

    const std::string missing = target_.Path("no/such/dir.pdf").toStdString();
    EXPECT_FALSE(WriteReportPdf(document_, missing, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}

} // namespace
} // namespace korvelin
