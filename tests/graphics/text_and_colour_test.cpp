// Tests of the ANSI text and colour conversions, and of fonts taken from a stored description.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <string>

#include "graphics/ansi_text.h"
#include "graphics/canvas_text.h"
#include "graphics/colours.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

// Text, colours and font descriptions are converted and compared with known results, mostly in
// both directions. The text cases use the Windows-1252 code page, where one byte is one character.
// The remaining cases cover input with no direct counterpart: characters the page lacks, pixels
// outside an image and a font height of zero.
TEST(AnsiText, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const QString text = FromAnsi(all);
    // The string starts with a zero byte, so a conversion that stopped at NUL would fail here.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ToAnsi(text), all);
    EXPECT_EQ(FromAnsi("\xB1 \x80 \x96"), QString::fromUtf8("± € –"));
}

TEST(AnsiText, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach) {
    EXPECT_EQ(ToAnsi(QString::fromUtf8("Ω 10 µS")), "? 10 \xB5S");
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a😀b")), "a?b");    // one character, two UTF-16 units
    EXPECT_EQ(ToAnsi(QString(QChar(0xD800)) + "x"), "?x"); // a lone surrogate
    EXPECT_EQ(ToAnsi(QString(QChar(0x0085))), "?");        // a control character cp1252 lacks
}

TEST(Colours, ConvertBothWaysAndReadPixels) {
    const Colour c = Rgb(10, 20, 30);
    EXPECT_EQ(ToQColor(c), QColor(10, 20, 30));
    EXPECT_EQ(FromQColor(QColor(10, 20, 30)), c);
    // The colour is held as hue, saturation and value, so it must be turned into RGB before its
    // parts are read.
    EXPECT_EQ(FromQColor(QColor::fromHsv(0, 255, 255)), Rgb(255, 0, 0));
    const QImage image = test::FilledImage(4, 3, c);
    EXPECT_EQ(PixelAt(image, 3, 2), c);
    // A 4x3 image ends at column 3; reads beyond either side give 0.
    EXPECT_EQ(PixelAt(image, 4, 0), 0u);
    EXPECT_EQ(PixelAt(image, -1, 0), 0u);
}

TEST(CanvasFont, PositiveHeightsAreCellsAndNegativeOnesCharacters) {
    LogFont font;
    font.Weight = 700;
    font.Italic = 1;
    const QFont cell = CanvasFont(font, 36, 300);
    // One pixel of tolerance, as font sizes and metrics are rounded.
    EXPECT_NEAR(QFontMetrics(cell).height(), 36, 1);
    EXPECT_TRUE(cell.italic());
    EXPECT_EQ(cell.weight(), QFont::Bold);
    EXPECT_EQ(CanvasFont(font, -36, 300).pixelSize(), 36);
    EXPECT_GT(CanvasFont(font, 0, 300).pixelSize(), 0);
}

} // namespace
} // namespace korvelin
