// The controls of a template dialog, made as Qt widgets from their template entries.
#include "widgets/template_controls.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <qdrawutil.h>

#include <algorithm>

#include "graphics/ansi_text.h"

namespace korvelin::detail {
namespace {

// A 1-pixel black rectangle around the control's area.
class BlackFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
};

// A group box drawn as the old dialogs drew it: the top line of its frame runs through the
// middle of its title, so the controls that the template places below the title clear the
// frame. (Qt's own group box starts its frame below the title, on top of those controls.)
class GroupFrame final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // An etched line, as a sunken box of one line width (the style's own group box frame
        // would start below the title again).
        qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1,
                       0);
        if (title().isEmpty()) {
            return;
        }
        const int gap = std::max(1, metrics.averageCharWidth() / 3);
        const QRect text(metrics.averageCharWidth(), 0,
                         metrics.horizontalAdvance(title()) + 2 * gap, metrics.height());
        painter.fillRect(text, palette().window());
        style()->drawItemText(&painter, text, Qt::AlignCenter | Qt::TextHideMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
    }
};

constexpr int IconPixels = 32;

// Frames and group boxes only decorate: they lie below the other controls and let clicks through.
void MakeDecoration(QWidget* widget) {
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QWidget* MakeButton(const ControlTemplate& control, const QString& text, QWidget* dialog) {
    auto* button = new QPushButton(text, dialog);
    // A push button with the focus is pressed by Enter, as the default button is otherwise.
    button->setAutoDefault(true);
    button->setDefault(control.Kind == ControlKind::DefaultPushButton);
    return button;
}

QWidget* MakeEdit(const ControlTemplate& control, QWidget* dialog) {
    if ((control.Style & StyleMultiLine) != 0) {
        return new MultiLineEdit(control.Style, dialog);
    }
    // A single-line edit always scrolls horizontally: an edit that refuses typing once its box
    // is full would only hide part of what a user may enter.
    auto* edit = new QLineEdit(dialog);
    edit->setMaxLength(30000);
    return edit;
}

QWidget* MakeLabel(const QString& text, QWidget* dialog) {
    auto* label = new QLabel(dialog);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(WithoutMnemonic(text));
    return label;
}

QWidget* MakeIcon(std::string_view name, QWidget* dialog) {
    auto* label = new QLabel(dialog);
    const QPixmap pixmap(QStringLiteral(":/icons/%1.png").arg(FromAnsi(name)));
    if (!pixmap.isNull()) {
        label->setPixmap(
            pixmap.scaled(IconPixels, IconPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return label;
}

QWidget* MakeWidget(const ControlTemplate& control, QWidget* dialog) {
    const QString text = FromAnsi(control.Text);
    switch (control.Kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
        return MakeButton(control, text, dialog);
    case ControlKind::RadioButton: {
        auto* radio = new PlainRadioButton(text, dialog);
        radio->setAutoExclusive(false);
        return radio;
    }
    case ControlKind::GroupBox: {
        auto* box = new GroupFrame(text, dialog);
        MakeDecoration(box);
        return box;
    }
    case ControlKind::Edit:
        return MakeEdit(control, dialog);
    case ControlKind::LeftText:
        return MakeLabel(text, dialog);
    case ControlKind::BlackFrame: {
        auto* frame = new BlackFrame(dialog);
        MakeDecoration(frame);
        return frame;
    }
    case ControlKind::Icon:
        return MakeIcon(control.Text, dialog);
    case ControlKind::DropDownList:
        return new QComboBox(dialog);
    }
    return new QWidget(dialog);
}

// A button's text is not cut off either: a box too narrow for it grows to the right.
void FitButton(QAbstractButton* button) {
    int needed = button->sizeHint().width();
    if (qobject_cast<QPushButton*>(button) != nullptr) {
        // A push button's size hint asks for a generous minimum width; only its text counts.
        const QFontMetrics metrics(button->font());
        needed = metrics.horizontalAdvance(WithoutMnemonic(button->text())) +
                 2 * metrics.averageCharWidth();
    }
    if (needed > button->width()) {
        button->resize(needed, button->height());
    }
}

} // namespace

QString WithoutMnemonic(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i; // "&&" shows one "&"; "&x" shows x
        }
        shown.append(text[i]);
    }
    return shown;
}

QWidget* MakeControl(const ControlTemplate& control, const DialogBaseUnits& units,
                     QWidget* dialog) {
    QWidget* widget = MakeWidget(control, dialog);
    widget->setObjectName(QString::number(control.Id));
    QRect rect = units.ToPixels(control.X, control.Y, control.Width, control.Height);
    if (control.Kind == ControlKind::Icon) {
        rect.setSize(QSize(IconPixels, IconPixels)); // icons keep their own size
    }
    widget->setGeometry(rect);
    if (control.Kind == ControlKind::LeftText) {
        FitLabel(widget, rect);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        FitButton(button);
    }
    return widget;
}

void FitLabel(QWidget* widget, const QRect& templateRect) {
    auto* label = qobject_cast<QLabel*>(widget);
    if (label == nullptr) {
        return;
    }
    const QFontMetrics metrics(label->font());
    // A box of two lines or more wraps its words; a box of one line grows to the right.
    const bool wraps = templateRect.height() >= 2 * metrics.height();
    label->setWordWrap(wraps);
    QSize size = templateRect.size();
    if (wraps) {
        size.setHeight(std::max(size.height(), label->heightForWidth(size.width())));
    } else {
        size = size.expandedTo(metrics.size(0, label->text()) + QSize(1, 0));
    }
    label->setGeometry(QRect(templateRect.topLeft(), size));
}

QString TextOf(const QWidget* control) {
    if (const auto* list = qobject_cast<const QComboBox*>(control)) {
        return list->currentText();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    if (const auto* edit = dynamic_cast<const MultiLineEdit*>(control)) {
        return edit->Text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        return box->title();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    return {};
}

void SetTextOf(QWidget* control, const QString& text) {
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        list->setCurrentIndex(list->findText(text, Qt::MatchExactly));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* multi = dynamic_cast<MultiLineEdit*>(control)) {
        multi->SetText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        box->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(control); label && label->pixmap().isNull()) {
        label->setText(WithoutMnemonic(text));
    }
}

MultiLineEdit::MultiLineEdit(unsigned style, QWidget* parent)
    : QPlainTextEdit(parent), wantReturn_((style & StyleWantReturn) != 0) {
    setTabChangesFocus(true);
    setLineWrapMode((style & StyleAutoHScroll) != 0 ? NoWrap : WidgetWidth);
    setVerticalScrollBarPolicy((style & StyleVScrollBar) != 0 ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy((style & StyleHScrollBar) != 0 ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAsNeeded);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { Limit(position, added); });
    SetTabStops();
}

// An edit's tab stops lie every 8 average character widths of its font (32 dialog units).
void MultiLineEdit::SetTabStops() {
    setTabStopDistance(8 * DialogBaseUnits::Of(font()).BaseX);
}

void MultiLineEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        SetTabStops();
    }
}

void MultiLineEdit::SetText(const QString& crlfText) {
    QString text = crlfText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    setPlainText(text);
}

QString MultiLineEdit::Text() const {
    QString text = toPlainText();
    text.replace(u'\n', QLatin1String("\r\n"));
    return text;
}

void MultiLineEdit::SetMaxLength(int chars) {
    maxLength_ = std::max(chars, 0);
    Limit(0, document()->characterCount());
}

int MultiLineEdit::Length() const {
    // characterCount() counts one separator per block, the last one included.
    const QTextDocument* text = document();
    return text->characterCount() - 1 + (text->blockCount() - 1);
}

// Drops what does not fit from the end of the text just inserted, as typing stops at the limit.
void MultiLineEdit::Limit(int position, int added) {
    const int excess = Length() - maxLength_;
    if (limiting_ || excess <= 0 || added <= 0) {
        return;
    }
    limiting_ = true;
    const int end = std::min(position + added, document()->characterCount() - 1);
    QTextCursor cursor(document());
    cursor.setPosition(end);
    // A line end counts twice, so cut character by character until the text fits.
    while (Length() > maxLength_ && cursor.position() > position) {
        cursor.deletePreviousChar();
    }
    limiting_ = false;
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event) {
    // Tab moves the focus on to the next control; Ctrl+Tab types a tab into the text.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        insertPlainText(QStringLiteral("\t"));
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !wantReturn_) {
        if ((event->modifiers() & Qt::ControlModifier) == 0) {
            event->ignore(); // Enter belongs to the dialog: it presses the default button
            return;
        }
        insertPlainText(QStringLiteral("\n")); // Ctrl+Enter starts a new line
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace korvelin::detail
