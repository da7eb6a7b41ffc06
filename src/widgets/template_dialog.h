// TemplateDialog: a dialog built from a DialogTemplate, its controls addressed by numeric id.
// Positions and sizes in the template are dialog units, converted to pixels from the dialog's
// font, so a dialog keeps its proportions at any font size. Control texts cross this interface
// as Windows ANSI (cp1252) bytes; multi-line edits take and give CR LF line ends.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/resource_types.h"

class QFont;
class QPushButton;

namespace korvelin {

// Pixels per dialog unit of a font: x unit = BaseX / 4 pixels, y unit = BaseY / 8 pixels.
struct DialogBaseUnits {
    int BaseX = 0; // the average width of the letters A-Z a-z, rounded to whole pixels
    int BaseY = 0; // the font's height (ascent + descent)

    static DialogBaseUnits Of(const QFont& font);
    int ToPixelsX(int units) const; // rounded to the nearest pixel
    int ToPixelsY(int units) const;
    QRect ToPixels(int x, int y, int width, int height) const;
};

class TemplateDialog : public QDialog {
public:
    // The result of a dialog that is closed by Esc or its close box.
    static constexpr int CancelId = 2;
    static constexpr int OkId = 1;

    // The template's texts must outlive the dialog (resource templates are static data).
    explicit TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner = nullptr);
    ~TemplateDialog() override;

    const DialogTemplate& Template() const { return template_; }
    const DialogBaseUnits& BaseUnits() const { return units_; }

    // The control with this id, or nullptr. Its objectName is the id in decimal ("101").
    QWidget* Control(int id) const;
    // The widget of the template's control at `index` (in template order), or nullptr; also
    // reaches the frames and texts that have no id.
    QWidget* ControlAt(std::size_t index) const;

    // Text of a button, label, group box or edit. An unknown id is ignored (and gives "").
    void SetControlText(int id, std::string_view ansi);
    std::string ControlText(int id) const;
    // The items of a drop-down list, the one at `chosen` shown. Its text (ControlText) is the
    // item chosen; SetControlText chooses the item of that text.
    void SetListItems(int listId, const std::vector<std::string>& ansiItems, std::size_t chosen);
    // The place of the item chosen in a drop-down list, or nullopt.
    std::optional<std::size_t> ListChoice(int listId) const;
    // At most this many characters can be typed into the edit (CR LF counts as two).
    void SetMaxLength(int editId, int chars);

    // Radio buttons do not check themselves when clicked: a click runs the button's command
    // handler, which calls CheckRadio. CheckRadio checks `id` and unchecks every other radio
    // button of the dialog. A radio button without a handler checks itself.
    void CheckRadio(int id);
    void UncheckAllRadios();
    bool IsChecked(int id) const;

    // The handler of a push button or radio button. Without a handler, button 1 ends the dialog
    // with 1 and button 2 (also Esc and the close box) with 2; other buttons do nothing.
    void OnCommand(int id, std::function<void()> handler);
    // Runs what a click on control `id` runs: its handler, or the default described above.
    void Command(int id);

    // Closes the dialog; RunModal returns `resultId`. Before RunModal, makes RunModal return
    // `resultId` at once.
    void EndDialog(int resultId);
    // Shows the dialog modally over its owner and returns the id that ended it.
    int RunModal();
    // Shows the dialog without blocking; EndDialog closes it.
    void ShowModeless();

    // The top-left pixel of the dialog's client area in screen coordinates.
    QPoint ClientOrigin() const;

    // Called with every dialog once it is shown (modal or modeless), from the event loop right
    // after showing. Tests use it to fill and close real modal dialogs. Empty = no hook.
    static void SetOpenHook(std::function<void(TemplateDialog&)> hook);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override; // Esc and the close box: command 2

private:
    void BuildControls();
    void KeepEveryButtonPlain();
    // Pixels that controls at or right of a template x move right by: the sum of the extras of
    // the columns at or left of it.
    struct ColumnShift {
        std::vector<std::pair<int, int>> Columns; // template x, extra pixels
        int At(int x) const;
    };
    ColumnShift RoomForLabels() const;
    void LayOut();
    void WidenDecorations(const ColumnShift& shift);
    void PressEnter();
    void PlaceOverOwner();
    void Opened();

    DialogTemplate template_;
    DialogBaseUnits units_;
    std::vector<QWidget*> widgets_; // in template order
    std::map<int, QWidget*> controls_;
    QPushButton* defaultButton_ = nullptr;
    std::map<int, std::function<void()>> handlers_;
    std::optional<int> pendingEnd_;
    int result_ = CancelId;
};

} // namespace korvelin
