// Message boxes, shown with QMessageBox or recorded in the log.
#include "widgets/message_box.h"

#include <QMessageBox>

#include "graphics/ansi_text.h"

namespace korvelin {
namespace {

// Each message goes either to a modal box or, while recording is on, to one shared log that the
// MessageBoxLog methods switch and drain. ShowMessageBox settles the caption first, so both routes
// use the same one, and when recording it returns before any widget is made. Switching recording
// off keeps the messages already held; only Taken empties them.
struct Log {
    bool Enabled = false;
    std::vector<ShownMessage> Messages;
};

Log& TheLog() {
    static Log log;
    return log;
}

} // namespace

void ShowMessageBox(QWidget* owner, std::string_view ansiText, std::string_view ansiCaption,
                    MessageIcon icon) {
    const std::string caption =
        ansiCaption.empty() ? std::string("Error") : std::string(ansiCaption);
    if (TheLog().Enabled) {
        TheLog().Messages.push_back({std::string(ansiText), caption, icon});
        return;
    }
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning,
                    FromAnsi(caption), QString(), QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText); // the program's texts are never markup
    QString text = FromAnsi(ansiText);
    // Done for display only: a recorded message keeps its CR LF line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.setText(text);
    box.exec();
}

void MessageBoxLog::Enable() {
    TheLog().Enabled = true;
}
void MessageBoxLog::Disable() {
    TheLog().Enabled = false;
}
bool MessageBoxLog::Enabled() {
    return TheLog().Enabled;
}

std::vector<ShownMessage> MessageBoxLog::Taken() {
    std::vector<ShownMessage> taken;
    taken.swap(TheLog().Messages);
    return taken;
}

} // namespace korvelin
