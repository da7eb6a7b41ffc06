// The controls of a template dialog: how each kind of template control is made as a Qt widget,
// and how texts are put into and read from them. Used by TemplateDialog only.
#pragma once

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QString>

#include "widgets/template_dialog.h"

namespace korvelin::detail {

// A radio button that does not check itself when clicked: the dialog's handler decides.
class PlainRadioButton final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

// A multi-line edit whose text crosses the interface with CR LF line ends and whose length
// limit counts a line end as two characters.
class MultiLineEdit final : public QPlainTextEdit {
public:
    MultiLineEdit(unsigned style, QWidget* parent);

    void SetText(const QString& crlfText);
    QString Text() const; // with CR LF line ends
    void SetMaxLength(int chars);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetTabStops();
    int Length() const;
    void Limit(int position, int added);

    bool wantReturn_ = false;
    int maxLength_ = 30000;
    bool limiting_ = false;
};

// Makes the widget for one template control, a child of `dialog`, at its pixel geometry.
QWidget* MakeControl(const ControlTemplate& control, const DialogBaseUnits& units, QWidget* dialog);

// Widens (or for a wrapping label, heightens) a static text so that its text is not cut off.
void FitLabel(QWidget* label, const QRect& templateRect);

// The text of any control kind, and setting it; controls without a text ignore it.
QString TextOf(const QWidget* control);
void SetTextOf(QWidget* control, const QString& text);

// Windows shows "&x" in a static text as an underlined x and "&&" as "&".
QString WithoutMnemonic(const QString& text);

} // namespace korvelin::detail
