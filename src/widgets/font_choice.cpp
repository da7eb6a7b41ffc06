// The font chooser with its colour list, and the LogFont conversions it needs.
#include "widgets/font_choice.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

#include "graphics/ansi_text.h"
#include "graphics/colours.h"

namespace korvelin {
namespace {

struct NamedColour {
    const char* Name;
    Colour Value;
};

// The colours a font can be given, as the chooser has always listed them.
constexpr std::array<NamedColour, 16> FontColours{{
    {"Black", Rgb(0, 0, 0)},
    {"Maroon", Rgb(128, 0, 0)},
    {"Green", Rgb(0, 128, 0)},
    {"Olive", Rgb(128, 128, 0)},
    {"Navy", Rgb(0, 0, 128)},
    {"Purple", Rgb(128, 0, 128)},
    {"Teal", Rgb(0, 128, 128)},
    {"Gray", Rgb(128, 128, 128)},
    {"Silver", Rgb(192, 192, 192)},
    {"Red", Rgb(255, 0, 0)},
    {"Lime", Rgb(0, 255, 0)},
    {"Yellow", Rgb(255, 255, 0)},
    {"Blue", Rgb(0, 0, 255)},
    {"Fuchsia", Rgb(255, 0, 255)},
    {"Aqua", Rgb(0, 255, 255)},
    {"White", Rgb(255, 255, 255)},
}};

QPixmap Swatch(Colour colour) {
    QPixmap swatch(16, 12);
    swatch.fill(ToQColor(colour));
    return swatch;
}

QComboBox* MakeColourList(Colour initial, QWidget* parent) {
    auto* list = new QComboBox(parent);
    for (const NamedColour& colour : FontColours) {
        list->addItem(Swatch(colour.Value), QString::fromLatin1(colour.Name), colour.Value);
    }
    int index = list->findData(initial);
    if (index < 0) {
        list->addItem(Swatch(initial), QStringLiteral("Custom"), initial);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
    return list;
}

// The point size whose font has a cell height of `pixels` at the chooser's resolution.
qreal PointsForCellHeight(const QFont& face, int pixels) {
    QFont probe = face;
    probe.setPixelSize(100);
    const qreal cellPer100 = QFontMetricsF(probe).height();
    const qreal emPixels = cellPer100 > 0 ? pixels * 100.0 / cellPer100 : pixels;
    return emPixels * 72.0 / FontChoiceDpi;
}

// Enter that reaches the embedded font panel itself accepts the chooser around it.
class PanelEnter final : public QObject {
public:
    explicit PanelEnter(QDialog& chooser) : chooser_(chooser) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                modifiers == Qt::NoModifier) {
                chooser_.accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog& chooser_;
};

} // namespace

QFont ScreenFontOf(const LogFont& font) {
    QFont screen = QApplication::font();
    const QString face = FromAnsi(font.FaceName.View());
    if (!face.isEmpty()) {
        screen.setFamily(face);
    }
    if (font.Height < 0) {
        screen.setPointSizeF(-font.Height * 72.0 / FontChoiceDpi);
    } else if (font.Height > 0) {
        screen.setPointSizeF(std::max<qreal>(1.0, PointsForCellHeight(screen, font.Height)));
    }
    screen.setWeight(font.Weight <= 0
                         ? QFont::Normal
                         : static_cast<QFont::Weight>(std::clamp<int>(font.Weight, 1, 1000)));
    screen.setItalic(font.Italic != 0);
    screen.setUnderline(font.Underline != 0);
    screen.setStrikeOut(font.StrikeOut != 0);
    return screen;
}

void StoreChosenFont(const QFont& chosen, LogFont& font) {
    qreal points = chosen.pointSizeF();
    if (points <= 0) {
        points = chosen.pixelSize() * 72.0 / FontChoiceDpi;
    }
    font.Height = static_cast<std::int16_t>(-std::lround(points * FontChoiceDpi / 72.0));
    font.Width = 0;
    font.Weight = static_cast<std::int16_t>(chosen.weight());
    font.Italic = chosen.italic() ? 1 : 0;
    font.Underline = chosen.underline() ? 1 : 0;
    font.StrikeOut = chosen.strikeOut() ? 1 : 0;
    font.FaceName.Set(ToAnsi(chosen.family()));
}

bool RunFontDialog(QWidget* owner, LogFont& font, Colour& colour) {
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Font"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(ScreenFontOf(font), &dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget); // a part of this dialog, not a window of its own
    layout->addWidget(fonts);
    auto* form = new QFormLayout;
    QComboBox* colours = MakeColourList(colour, &dialog);
    form->addRow(QStringLiteral("&Color:"), colours);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The panel is a dialog of its own to Qt: Esc rejects it and Enter in its lists accepts
    // it, which would only hide the panel. Either ends the whole chooser instead, and Enter
    // that the panel lets pass (from the size edit) accepts it too.
    QObject::connect(fonts, &QDialog::accepted, &dialog, &QDialog::accept);
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);
    PanelEnter enter(dialog);
    fonts->installEventFilter(&enter);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    StoreChosenFont(fonts->currentFont(), font);
    colour = colours->currentData().value<Colour>();
    return true;
}

} // namespace korvelin
