// The SVG plot of the example recording, as a drawing program reads it: one named group per
// part, one path per curve, real texts, small enough to pass around, and looking as the PNG does.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QXmlStreamReader>

#include <cstdlib>
#include <map>

#include "batch_process.h"
#include "support/dir_entries.h"

namespace korvelin::batch_test {
namespace {

namespace fs = std::filesystem;

// What the top-level groups of an SVG document hold, by id: the names of their elements and
// the texts.
struct Groups {
    std::vector<std::string> Order;
    std::map<std::string, std::vector<std::string>> Elements;
    std::map<std::string, std::vector<std::string>> Texts;
    std::string Error;
};

Groups ReadGroups(const fs::path& file) {
    QFile svg(QString::fromStdString(file.string()));
    Groups groups;
    if (!svg.open(QIODevice::ReadOnly)) {
        groups.Error = "cannot open";
        return groups;
    }
    QXmlStreamReader xml(&svg);
    std::string group;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const std::string name = xml.name().toString().toStdString();
            if (depth == 2 && name == "g") {
                group = xml.attributes().value("id").toString().toStdString();
                groups.Order.push_back(group);
            } else if (depth == 3) {
                groups.Elements[group].push_back(name);
                if (name == "text") {
                    groups.Texts[group].push_back(xml.readElementText().toStdString());
                    --depth;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError()) {
        groups.Error = xml.errorString().toStdString();
    }
    return groups;
}

TEST(BatchSvg, TheExampleIsSmallGroupedByPartAndRendersLikeItsPng) {
    const fs::path dir = FreshDirectory();
    const fs::path example = fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt";
    const Environment platform{{"QT_QPA_PLATFORM=" + QGuiApplication::platformName().toStdString()},
                               {}};
    const ToolRun run =
        RunTool({"--evaluate", "1150", "--plot", "x.png", "--plot", "x.svg", example.string()}, dir,
                platform);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"x.png", "x.svg"}));
    EXPECT_LT(fs::file_size(dir / "x.svg"), 100u * 1024);

    const Groups groups = ReadGroups(dir / "x.svg");
    ASSERT_EQ(groups.Error, "");
    // The window's white first, then the parts in the order they are painted.
    EXPECT_EQ(groups.Order, (std::vector<std::string>{"", "frame", "grid", "labels", "potential",
                                                      "conductance"}));
    const std::vector<std::string> onePath{"path"};
    EXPECT_EQ(groups.Elements.at("potential"), onePath);
    EXPECT_EQ(groups.Elements.at("conductance"), onePath);
    EXPECT_EQ(groups.Elements.at("frame"), (std::vector<std::string>{"rect", "path"}));
    // The dotted partition lines: their gaps in the plot's background, then the dots.
    EXPECT_EQ(groups.Elements.at("grid"), (std::vector<std::string>{"path", "path"}));
    EXPECT_EQ(groups.Texts.at("labels"),
              (std::vector<std::string>{"0", "3 s", "-60", "0 mV", "10 nS", "0"}));

    // Rendered, it shows what the PNG shows, apart from the smoothing of edges and where the
    // curves cross (in the SVG the conductance lies over the potential).
    ASSERT_EQ(testing::RunProcess(
                  "rsvg-convert",
                  {"-b", "white", "-o", (dir / "svg.png").string(), (dir / "x.svg").string()}, dir)
                  .Status,
              0);
    const QImage png = QImage(QString::fromStdString((dir / "x.png").string()));
    const QImage svg = QImage(QString::fromStdString((dir / "svg.png").string()));
    ASSERT_EQ(svg.size(), png.size());
    const auto differs = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) > 96 || std::abs(qGreen(a) - qGreen(b)) > 96 ||
               std::abs(qBlue(a) - qBlue(b)) > 96;
    };
    int differing = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            differing += differs(png.pixel(x, y), svg.pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_LT(differing, png.width() * png.height() / 200) << differing;
}

} // namespace
} // namespace korvelin::batch_test
