// The print job on a PDF printer: spooling with the abort dialog, cancelling under way, and
// the message for each failure of the printer.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include "print/print_fixtures.h"
#include "print/print_job.h"
#include "print/report_page.h"
#include "printer/printer_device.h"
#include "support/output_faults.h"
#include "support/test_support.h"
#include "widgets/message_box.h"
#include "widgets/template_dialog.h"

namespace korvelin {
namespace {

using Operations = std::vector<std::string>;

class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override { PrinterDeviceLog::InjectFaults({}); }
    void TearDown() override { PrinterDeviceLog::ClearFaults(); }

    // One job as the report runs it, on the page of `document`.
    void RunJob(PrintJob& job, const Document& document) {
        job.StartDocument("Halvessa");
        if (job.PrinterDC != nullptr) {
            DrawReportPage(*job.PrinterDC, document);
        }
        job.NextPage();
        job.EndDocument();
    }

    static bool DialogVisible() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (dynamic_cast<TemplateDialog*>(widget) != nullptr && widget->isVisible()) {
                return true;
            }
        }
        return false;
    }

    test::PdfTarget target_;
    Document document_ = test::RecordedDocument();
};

TEST_F(PrintJobTest, SpoolsThePageWhileTheProgramKeepsRunning) {
    PrintJob job(nullptr, target_.Printer());
    job.StartDocument("Halvessa");
    ASSERT_NE(job.PrinterDC, nullptr);
    EXPECT_EQ(job.PrinterDC->DpiY(), 300);
    ASSERT_NE(AbortWindow, nullptr);
    EXPECT_TRUE(AbortWindow->isVisible());
    EXPECT_EQ(AbortWindow->windowTitle(), "Report printing");
    EXPECT_EQ(job.AbortDialog->ControlText(101), "Printing in progress...");
    EXPECT_FALSE(UserAbort);
    DrawReportPage(*job.PrinterDC, document_);

    bool handled = false; // something waiting for the program while the page spools
    QTimer::singleShot(0, [&handled] { handled = true; });
    job.NextPage();
    EXPECT_TRUE(handled);
    EXPECT_GE(job.Status, 0);
    EXPECT_TRUE(DialogVisible()); // the dialog stays until the document ends
    job.EndDocument();

    EXPECT_GE(job.Status, 0);
    EXPECT_EQ(AbortWindow, nullptr);
    EXPECT_FALSE(DialogVisible());
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    EXPECT_EQ(PrinterDeviceLog::TakeOperations(), (Operations{"StartDoc", "NewFrame", "EndDoc"}));
    EXPECT_EQ(test::FileBytes(target_.Path()).substr(0, 5), "%PDF-");
}

// Cancel by the button, Esc or Enter while the page is under way: the job stops with
// "Printing Halted", the dialog closes with the job, and the file is left as it was.
TEST_F(PrintJobTest, CancelUnderWayHaltsTheJob) {
    const std::function<void(TemplateDialog&)> cancels[] = {
        [](TemplateDialog& d) { PressButton(d, 102); },
        [](TemplateDialog& d) { PressKey(d, Qt::Key_Escape); },
        [](TemplateDialog& d) { PressKey(d, Qt::Key_Return); },
    };
    for (const auto& cancel : cancels) {
        {
            QFile old(target_.Path());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // The dialog's first chance to act comes with the first step; Cancel comes a step later.
        WhenDialogOpens([&cancel](TemplateDialog& d) {
            QTimer::singleShot(0, &d, [&cancel, &d] { cancel(d); });
        });
        PrintJob job(nullptr, target_.Printer());
        job.StartDocument("Halvessa");
        DrawReportPage(*job.PrinterDC, document_);
        job.NextPage();
        EXPECT_EQ(job.Status, SpoolAppAbort);
        EXPECT_TRUE(UserAbort);
        EXPECT_TRUE(DialogVisible());
        job.EndDocument();
        EXPECT_FALSE(DialogVisible());
        EXPECT_EQ(AbortWindow, nullptr);
        EXPECT_TRUE(UserAbort); // kept until the next abort dialog opens
        const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, "Printing Halted");
        EXPECT_EQ(PrinterDeviceLog::TakeOperations(), (Operations{"StartDoc", "NewFrame"}));
        EXPECT_EQ(test::FileBytes(target_.Path()), "old");
    }
}

TEST_F(PrintJobTest, EachSpoolerFailureHasItsMessage) {
    const std::pair<int, const char*> cases[] = {
        {SpoolError, "General Printer Error"},
        {SpoolOutOfDisk, "No disk space for spooling"},
        {SpoolOutOfMemory, "No memory space for spooling"},
        {SpoolUserAbort, "Printing Terminated by User"},
        {SpoolAppAbort, "Printing Halted"},
        {-9, "Printing Halted"},
    };
    for (const auto& [code, text] : cases) {
        PrinterDeviceLog::InjectFaults({std::nullopt, code, std::nullopt});
        PrintJob job(nullptr, target_.Printer());
        job.StartDocument("Halvessa");
        DrawReportPage(*job.PrinterDC, document_);
        job.NextPage();
        EXPECT_EQ(job.Status, code);
        job.NextPage(); // a failed job shows its message again, and sends nothing more
        job.EndDocument();
        const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
        const ShownMessage expected{text, "Error", MessageIcon::Stop};
        EXPECT_EQ(shown, (std::vector<ShownMessage>{expected, expected})) << code;
        EXPECT_EQ(PrinterDeviceLog::TakeOperations(), (Operations{"StartDoc", "NewFrame"}));
        EXPECT_FALSE(QFile::exists(target_.Path())) << code;
    }
}

TEST_F(PrintJobTest, FailedStartIsReportedOnceAtNextPage) {
    PrinterDeviceLog::InjectFaults({SpoolError, std::nullopt, std::nullopt});
    PrintJob job(nullptr, target_.Printer());
    job.StartDocument("Halvessa");
    EXPECT_EQ(job.Status, SpoolError);
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    job.NextPage();
    EXPECT_EQ(MessageBoxLog::Taken().size(), 1u);
    job.EndDocument();
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    EXPECT_EQ(PrinterDeviceLog::TakeOperations(), (Operations{"StartDoc"}));
    EXPECT_FALSE(DialogVisible());
    EXPECT_FALSE(QFile::exists(target_.Path()));
}

TEST_F(PrintJobTest, ZeroFromThePrinterIsSuccess) {
    PrinterDeviceLog::InjectFaults({0, 0, 0});
    PrintJob job(nullptr, target_.Printer());
    RunJob(job, document_);
    EXPECT_EQ(job.Status, 0);
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    EXPECT_EQ(test::FileBytes(target_.Path()).substr(0, 5), "%PDF-");
}

// A document that cannot be finished is not printed; it is reported, not passed as done.
TEST_F(PrintJobTest, FailureWhileEndingTheDocumentIsReported) {
    PrinterDeviceLog::InjectFaults({std::nullopt, std::nullopt, SpoolOutOfDisk});
    PrintJob job(nullptr, target_.Printer());
    RunJob(job, document_);
    EXPECT_EQ(job.Status, SpoolOutOfDisk);
    const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "No disk space for spooling");
    EXPECT_FALSE(QFile::exists(target_.Path()));
}

TEST_F(PrintJobTest, AFileThatCannotBeCreatedIsAGeneralError) {
    QPrinter& printer = target_.Printer();
    printer.setOutputFileName(target_.Path("missing/report.pdf"));
    PrintJob job(nullptr, printer);
    RunJob(job, document_);
    EXPECT_EQ(job.Status, SpoolError);
    const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "General Printer Error");
}

// The PDF file itself failing on the way to the disk, with an earlier report in its place:
// the job reports the failure (a full disk as such), and the earlier file stays as it was.
TEST_F(PrintJobTest, APdfFileThatCannotBeWrittenWholeKeepsTheEarlierOne) {
    using testing::OutputCall;
    const std::pair<testing::OutputFault, const char*> cases[] = {
        {{OutputCall::Write, 1, ENOSPC}, "No disk space for spooling"},
        {{OutputCall::Write, 2, EDQUOT}, "No disk space for spooling"},
        {{OutputCall::Fsync, 1, EIO}, "General Printer Error"},
        {{OutputCall::Close, 1, EIO}, "General Printer Error"},
        {{OutputCall::RenameAt, 1, EACCES}, "General Printer Error"},
    };
    for (const auto& [fault, text] : cases) {
        SCOPED_TRACE(text);
        {
            QFile old(target_.Path());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an earlier report");
        }
        PrintJob job(nullptr, target_.Printer());
        {
            const testing::InjectedOutputFault failing(fault, false);
            RunJob(job, document_);
        }
        const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, text);
        EXPECT_EQ(test::FileBytes(target_.Path()), "an earlier report");
        EXPECT_EQ(QDir(QFileInfo(target_.Path()).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"report.pdf"});
    }
}

} // namespace
} // namespace korvelin
