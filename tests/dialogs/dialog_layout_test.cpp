// How the dialogs look: group box frames clear the controls below their titles, stacked frames
// share one width, and a static text that almost touches its edit gets room, while everything
// whose text fits stays where the template puts it.
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include "resources/dialog_templates.h"
#include "resources/print_templates.h"
#include "widgets/template_dialog.h"

namespace korvelin {
namespace {

QRect TemplateRect(const TemplateDialog& dialog, const ControlTemplate& control) {
    return dialog.BaseUnits().ToPixels(control.X, control.Y, control.Width, control.Height);
}

// The first row, from the top of the box, in which the column `x` of the box differs from the
// dialog's background: where the frame's top line is drawn.
int FrameTopRow(QGroupBox& box, int x) {
    const QImage image = box.grab().toImage();
    const QRgb background = box.palette().window().color().rgb();
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != background) {
            return y;
        }
    }
    return -1;
}

// The top line of a group box runs through the middle of its title, above every control that
// the template places inside the box.
TEST(DialogLayout, GroupBoxFramesRunThroughTheirTitlesAboveTheControls) {
    for (const DialogTemplate* t : {&ParametersTemplate(), &GraphSetupTemplate()}) {
        TemplateDialog dialog(*t);
        for (std::size_t g = 0; g < t->Controls.size(); ++g) {
            auto* box = qobject_cast<QGroupBox*>(dialog.ControlAt(g));
            if (box == nullptr) {
                continue;
            }
            SCOPED_TRACE(t->Name.data() + (" " + box->title().toStdString()));
            const int line = FrameTopRow(*box, box->width() - 4); // right of the title
            EXPECT_NEAR(line, QFontMetrics(box->font()).height() / 2, 1);
            int firstControl = box->height();
            for (std::size_t c = 0; c < t->Controls.size(); ++c) {
                const QRect control = dialog.ControlAt(c)->geometry();
                if (c != g && box->geometry().contains(control)) {
                    firstControl = std::min(firstControl, control.top() - box->y());
                }
            }
            EXPECT_LT(line, firstControl - 2);
        }
    }
}

// In Page setup the frame around "Size of frame [cm]:" grows for its text; the frame below it
// grows with it. In Parameters the two boxes on the left stay as wide as each other.
TEST(DialogLayout, StackedFramesShareOneWidth) {
    struct Case {
        const DialogTemplate* Template;
        std::size_t Upper, Lower;
    } const cases[] = {{&PageSetupTemplate(), 0, 6}, {&ParametersTemplate(), 0, 5}};
    for (const Case& c : cases) {
        TemplateDialog dialog(*c.Template);
        const QRect upper = dialog.ControlAt(c.Upper)->geometry();
        const QRect lower = dialog.ControlAt(c.Lower)->geometry();
        EXPECT_EQ(upper.left(), lower.left()) << c.Template->Name;
        EXPECT_EQ(upper.width(), lower.width()) << c.Template->Name;
        EXPECT_GE(upper.width(), TemplateRect(dialog, c.Template->Controls[c.Upper]).width());
        // The buttons beside the frames keep their places.
        const ControlTemplate& ok = c.Template->Controls.back();
        EXPECT_EQ(dialog.ControlAt(c.Template->Controls.size() - 1)->pos(),
                  TemplateRect(dialog, ok).topLeft());
    }
}

// "Membrane resistance:" fills its box: its column of edits moves right together until the
// text has the room of one average character. The other texts and the buttons stay put.
TEST(DialogLayout, ATextThatAlmostTouchesItsEditGetsRoom) {
    const DialogTemplate& t = AnalysisTemplate();
    TemplateDialog dialog(t);
    auto* label = qobject_cast<QLabel*>(dialog.ControlAt(0));
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->text(), QStringLiteral("Membrane resistance:"));
    const int textEnd = label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text());
    const QWidget* resistance = dialog.Control(101);
    EXPECT_GE(resistance->x() - textEnd, dialog.BaseUnits().ToPixelsX(4));
    EXPECT_EQ(dialog.Control(102)->x(), resistance->x());
    EXPECT_EQ(dialog.Control(103)->x(), resistance->x());
    for (const std::size_t fixed : {0u, 1u, 2u, 6u, 7u}) { // the three texts, OK and Cancel
        EXPECT_EQ(dialog.ControlAt(fixed)->pos(), TemplateRect(dialog, t.Controls[fixed]).topLeft())
            << fixed;
    }
    EXPECT_GT(dialog.width(), resistance->geometry().right());
}

// Where every text fits, every control sits where the template puts it.
TEST(DialogLayout, ControlsStayAtTheirTemplatePositionsWhereTextsFit) {
    for (const DialogTemplate* t :
         {&TimeAxisTemplate(), &PotentialAxisTemplate(), &ConductanceAxisTemplate(),
          &ParametersTemplate(), &GraphSetupTemplate(), &DescriptionTemplate()}) {
        TemplateDialog dialog(*t);
        for (std::size_t c = 0; c < t->Controls.size(); ++c) {
            EXPECT_EQ(dialog.ControlAt(c)->pos(), TemplateRect(dialog, t->Controls[c]).topLeft())
                << t->Name << " control " << c;
        }
        EXPECT_EQ(dialog.width(), dialog.BaseUnits().ToPixelsX(t->Width)) << t->Name;
    }
}

} // namespace
} // namespace korvelin
