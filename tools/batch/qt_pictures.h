// The pictures of korvelin-batch, drawn with the window's own painting code: the plot on a
// raster canvas (PNG) or a painter canvas over an SVG generator, and the report page as PDF.
#pragma once

#include "batch_run.h"

namespace korvelin::batch {

// Needs a QGuiApplication (fonts); the offscreen platform serves.
class QtPictures final : public PictureWriter {
public:
    bool WritePlot(Document& doc, const std::filesystem::path& path, PictureFormat format,
                   PictureSize size, std::string& error) override;
    bool WriteReport(const Document& doc, std::string_view fileTitle,
                     const std::filesystem::path& path, std::string& error) override;
};

} // namespace korvelin::batch
