// Messages shown by code.
#include "app/user_messages.h"

#include "document/message_texts.h"
#include "platform/message_box.h"

namespace korvelin {

void ShowMessage(QWidget* owner, int code) {
    const auto text = MessageText(code);
    if (!text) {
        return;
    }
    ShowMessageBox(owner, *text, MessageCaption, MessageIcon::Exclamation);
}

} // namespace korvelin
