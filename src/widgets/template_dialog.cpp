// TemplateDialog: building the dialog from its template, and running it modal or modeless.
#include "widgets/template_dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "graphics/ansi_text.h"
#include "widgets/template_controls.h"

namespace korvelin {
namespace {

// units * base / divisor, rounded to the nearest integer, halves away from zero.
int ScaleRounded(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}

std::function<void(TemplateDialog&)>& OpenHook() {
    static std::function<void(TemplateDialog&)> hook;
    return hook;
}

bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::GroupBox && kind != ControlKind::LeftText &&
           kind != ControlKind::BlackFrame && kind != ControlKind::Icon;
}

} // namespace

DialogBaseUnits DialogBaseUnits::Of(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Twice the average over 26, plus one, halved: the average width rounded to a whole pixel.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int DialogBaseUnits::ToPixelsX(int units) const {
    return ScaleRounded(units, BaseX, 4);
}
int DialogBaseUnits::ToPixelsY(int units) const {
    return ScaleRounded(units, BaseY, 8);
}

QRect DialogBaseUnits::ToPixels(int x, int y, int width, int height) const {
    return {ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height)};
}

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      template_(dialogTemplate), units_(DialogBaseUnits::Of(font())) {
    setObjectName(FromAnsi(template_.Name));
    setWindowTitle(FromAnsi(template_.Caption));
    BuildControls();
}

TemplateDialog::~TemplateDialog() = default;

void TemplateDialog::BuildControls() {
    QWidget* previousFocus = nullptr;
    QLabel* mnemonicLabel = nullptr; // a static text's mnemonic moves to the next control
    QString mnemonicText;
    for (const ControlTemplate& control : template_.Controls) {
        QWidget* widget = detail::MakeControl(control, units_, this);
        widgets_.push_back(widget);
        if (control.Id >= 0) {
            controls_.try_emplace(control.Id, widget);
        }
        if (control.Kind == ControlKind::DefaultPushButton && defaultButton_ == nullptr) {
            defaultButton_ = static_cast<QPushButton*>(widget);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            connect(button, &QAbstractButton::clicked, this,
                    [this, id = control.Id] { Command(id); });
        }
        if (control.Kind == ControlKind::LeftText &&
            control.Text.find('&') != std::string_view::npos) {
            mnemonicLabel = static_cast<QLabel*>(widget);
            mnemonicText = FromAnsi(control.Text);
        }
        if (!TakesFocus(control.Kind)) {
            continue;
        }
        if (previousFocus != nullptr) {
            setTabOrder(previousFocus, widget); // the template's order is the tab order
        }
        previousFocus = widget;
        if (mnemonicLabel != nullptr) {
            mnemonicLabel->setText(mnemonicText);
            mnemonicLabel->setBuddy(widget);
            mnemonicLabel = nullptr;
        }
    }
    if (defaultButton_ == nullptr) {
        KeepEveryButtonPlain();
    }
    LayOut();
}

// In a dialog without a default push button no button may look like one: Qt would otherwise
// make the first auto-default button the default when the dialog is shown. Enter on a button
// with the focus still presses it (PressEnter).
void TemplateDialog::KeepEveryButtonPlain() {
    for (QWidget* widget : widgets_) {
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setAutoDefault(false);
        }
    }
}

// A static text that leaves less than half an average character before a control to its
// right on its row almost touches it: the control then moves right until the text has the
// room of a whole character. Texts with more room keep the template's positions.
constexpr int TightRoom = 2;         // dialog units
constexpr int RoomBeforeControl = 4; // dialog units

int TemplateDialog::ColumnShift::At(int x) const {
    int pixels = 0;
    for (const auto& [column, extra] : Columns) {
        pixels += x >= column ? extra : 0;
    }
    return pixels;
}

// Where a one-line static text almost touches a control on its row, that control and
// everything at or right of its left edge move right together, so columns stay aligned.
// Everything else keeps the position the template gives it.
TemplateDialog::ColumnShift TemplateDialog::RoomForLabels() const {
    std::vector<std::size_t> order(widgets_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return template_.Controls[a].X < template_.Controls[b].X;
    });
    const auto sameRow = [](const ControlTemplate& a, const ControlTemplate& b) {
        return a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
    };
    ColumnShift shift;
    for (const std::size_t l : order) {
        const ControlTemplate& text = template_.Controls[l];
        const auto* label = qobject_cast<const QLabel*>(widgets_[l]);
        if (text.Kind != ControlKind::LeftText || label == nullptr || label->wordWrap()) {
            continue;
        }
        const int textEnd = units_.ToPixelsX(text.X) + shift.At(text.X) +
                            QFontMetrics(label->font()).horizontalAdvance(label->text());
        for (const std::size_t c : order) {
            const ControlTemplate& control = template_.Controls[c];
            if (!TakesFocus(control.Kind) || control.X <= text.X || !sameRow(text, control)) {
                continue;
            }
            const int left = units_.ToPixelsX(control.X) + shift.At(control.X);
            if (textEnd + units_.ToPixelsX(TightRoom) > left) {
                shift.Columns.emplace_back(control.X,
                                           textEnd + units_.ToPixelsX(RoomBeforeControl) - left);
            }
        }
    }
    return shift;
}

// A frame or group box around a label that grew keeps the label inside, with the room the
// template gave the label on its left; one around a column that moved right widens with it.
// Frames stacked one above the other at the same left edge and width stay the same width.
void TemplateDialog::WidenDecorations(const ColumnShift& shift) {
    const auto isDecoration = [](ControlKind kind) {
        return kind == ControlKind::BlackFrame || kind == ControlKind::GroupBox;
    };
    std::map<std::pair<int, int>, int> stackRight; // by template left edge and width
    for (std::size_t d = 0; d < widgets_.size(); ++d) {
        const ControlTemplate& decoration = template_.Controls[d];
        if (!isDecoration(decoration.Kind)) {
            continue;
        }
        QRect area =
            units_.ToPixels(decoration.X, decoration.Y, decoration.Width, decoration.Height);
        area.moveLeft(area.left() + shift.At(decoration.X));
        area.setRight(area.right() + shift.At(decoration.X + decoration.Width - 1) -
                      shift.At(decoration.X));
        int right = area.right();
        for (std::size_t l = 0; l < widgets_.size(); ++l) {
            const QRect label = widgets_[l]->geometry();
            if (template_.Controls[l].Kind == ControlKind::LeftText &&
                area.contains(label.topLeft()) && label.right() > area.right()) {
                right = std::max(right, label.right() + (label.left() - area.left()));
            }
        }
        int& stacked = stackRight[{decoration.X, decoration.Width}];
        stacked = std::max(stacked, right);
    }
    for (std::size_t d = 0; d < widgets_.size(); ++d) {
        const ControlTemplate& decoration = template_.Controls[d];
        if (isDecoration(decoration.Kind)) {
            const int right = stackRight[{decoration.X, decoration.Width}];
            const QPoint topLeft = widgets_[d]->pos();
            widgets_[d]->resize(right - topLeft.x() + 1, units_.ToPixelsY(decoration.Height));
        }
    }
}

void TemplateDialog::LayOut() {
    const ColumnShift shift = RoomForLabels();
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        const ControlTemplate& control = template_.Controls[i];
        widgets_[i]->move(units_.ToPixelsX(control.X) + shift.At(control.X), widgets_[i]->y());
    }
    WidenDecorations(shift);
    QRect used;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        used = used.united(child->geometry());
        if (child->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            child->lower(); // frames and group boxes lie below the controls they surround
        }
    }
    // A label grown for a wide font may reach past the template's size: the dialog grows too.
    QSize client(units_.ToPixelsX(template_.Width) + shift.At(template_.Width),
                 units_.ToPixelsY(template_.Height));
    if (used.right() >= client.width() || used.bottom() >= client.height()) {
        const QSize margin(units_.ToPixelsX(4), units_.ToPixelsY(4));
        client = client.expandedTo(QSize(used.right() + 1, used.bottom() + 1) + margin);
    }
    setFixedSize(client);
}

QWidget* TemplateDialog::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void TemplateDialog::SetControlText(int id, std::string_view ansi) {
    QWidget* control = Control(id);
    if (control == nullptr) {
        return;
    }
    detail::SetTextOf(control, FromAnsi(ansi));
    const auto entry = std::find_if(template_.Controls.begin(), template_.Controls.end(),
                                    [id](const ControlTemplate& c) { return c.Id == id; });
    if (entry != template_.Controls.end() && entry->Kind == ControlKind::LeftText) {
        detail::FitLabel(control, units_.ToPixels(entry->X, entry->Y, entry->Width, entry->Height));
        LayOut();
    }
}

QWidget* TemplateDialog::ControlAt(std::size_t index) const {
    return index < widgets_.size() ? widgets_[index] : nullptr;
}

std::string TemplateDialog::ControlText(int id) const {
    const QWidget* control = Control(id);
    return control == nullptr ? std::string() : ToAnsi(detail::TextOf(control));
}

void TemplateDialog::SetListItems(int listId, const std::vector<std::string>& ansiItems,
                                  std::size_t chosen) {
    auto* list = qobject_cast<QComboBox*>(Control(listId));
    if (list == nullptr) {
        return;
    }
    list->clear();
    for (const std::string& item : ansiItems) {
        list->addItem(FromAnsi(item));
    }
    list->setCurrentIndex(chosen < ansiItems.size() ? static_cast<int>(chosen) : -1);
}

std::optional<std::size_t> TemplateDialog::ListChoice(int listId) const {
    const auto* list = qobject_cast<const QComboBox*>(Control(listId));
    if (list == nullptr || list->currentIndex() < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(list->currentIndex());
}

void TemplateDialog::SetMaxLength(int editId, int chars) {
    QWidget* control = Control(editId);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setMaxLength(std::max(chars, 0));
    } else if (auto* multi = dynamic_cast<detail::MultiLineEdit*>(control)) {
        multi->SetMaxLength(chars);
    }
}

void TemplateDialog::CheckRadio(int id) {
    for (const auto& [controlId, control] : controls_) {
        if (auto* radio = qobject_cast<QRadioButton*>(control)) {
            radio->setChecked(controlId == id);
        }
    }
}

void TemplateDialog::UncheckAllRadios() {
    CheckRadio(-1);
}

bool TemplateDialog::IsChecked(int id) const {
    const auto* radio = qobject_cast<const QRadioButton*>(Control(id));
    return radio != nullptr && radio->isChecked();
}

void TemplateDialog::OnCommand(int id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
}

void TemplateDialog::Command(int id) {
    const auto found = handlers_.find(id);
    if (found != handlers_.end() && found->second) {
        const auto handler = found->second; // the handler may replace itself
        handler();
    } else if (qobject_cast<QRadioButton*>(Control(id)) != nullptr) {
        CheckRadio(id);
    } else if (id == OkId || id == CancelId) {
        EndDialog(id);
    }
}

void TemplateDialog::EndDialog(int resultId) {
    result_ = resultId;
    if (isVisible()) {
        done(resultId);
    } else {
        pendingEnd_ = resultId;
    }
}

int TemplateDialog::RunModal() {
    if (pendingEnd_) {
        const int result = *pendingEnd_;
        pendingEnd_.reset();
        return result;
    }
    result_ = CancelId;
    PlaceOverOwner();
    setModal(true);
    exec();
    return result_;
}

void TemplateDialog::ShowModeless() {
    pendingEnd_.reset();
    result_ = CancelId;
    PlaceOverOwner();
    setModal(false);
    show();
    raise();
    activateWindow();
}

QPoint TemplateDialog::ClientOrigin() const {
    return mapToGlobal(QPoint(0, 0));
}

void TemplateDialog::SetOpenHook(std::function<void(TemplateDialog&)> hook) {
    OpenHook() = std::move(hook);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        PressEnter();
        return;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        Command(CancelId);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Enter presses the push button that has the focus, else the default push button; a dialog
// without one gets command 1.
void TemplateDialog::PressEnter() {
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
        focused->click();
    } else if (defaultButton_ != nullptr) {
        if (defaultButton_->isEnabled()) {
            defaultButton_->click();
        }
    } else {
        Command(OkId);
    }
}

void TemplateDialog::reject() {
    Command(CancelId);
}

void TemplateDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        QTimer::singleShot(0, this, [this] { Opened(); });
    }
}

void TemplateDialog::Opened() {
    if (!isVisible()) {
        return;
    }
    // The edit that has the focus when a dialog opens has its text selected, ready to retype.
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) {
        edit->selectAll();
    }
    if (const auto hook = OpenHook()) {
        hook(*this);
    }
}

// The template's position is relative to the owner's client area, as the old dialogs opened;
// the dialog is kept on the owner's screen.
void TemplateDialog::PlaceOverOwner() {
    QWidget* owner = parentWidget();
    if (owner == nullptr) {
        return;
    }
    QWidget* client = owner;
    if (auto* window = qobject_cast<QMainWindow*>(owner); window && window->centralWidget()) {
        client = window->centralWidget();
    }
    QPoint topLeft = client->mapToGlobal(QPoint(0, 0)) +
                     QPoint(units_.ToPixelsX(template_.X), units_.ToPixelsY(template_.Y));
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(),
                                std::max(area.left(), area.right() + 1 - frameGeometry().width())));
        topLeft.setY(
            std::clamp(topLeft.y(), area.top(),
                       std::max(area.top(), area.bottom() + 1 - frameGeometry().height())));
    }
    move(topLeft);
}

} // namespace korvelin
