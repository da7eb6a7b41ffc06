// Messages shown by code.
#include "app/user_messages.h"

#include <QString>

#include "document/message_texts.h"
#include "graphics/ansi_text.h"
#include "widgets/message_box.h"

namespace korvelin {

// Turns a message code or a failed write into text and hands it to the same kind of box, with one
// caption and icon for both.
void ShowMessage(QWidget* owner, int code) {
    const auto text = MessageText(code);
    if (!text) {
        return;
    }
    ShowMessageBox(owner, *text, MessageCaption, MessageIcon::Exclamation);
}

void ShowCannotWrite(QWidget* owner, const std::filesystem::path& path, const std::string& reason) {
    // Both values go into a single arg call, so a "%2" inside the path is not taken for the
    // reason's place.
    const QString text =
        QStringLiteral("Cannot write %1:\n%2")
            .arg(QString::fromStdString(path.string()), QString::fromStdString(reason));
    ShowMessageBox(owner, ToAnsi(text), MessageCaption, MessageIcon::Exclamation);
}

} // namespace korvelin
