// The pictures of korvelin-batch, drawn with the window's own painting code into memory: the
// plot on a raster canvas (PNG) or a painter canvas over an SVG generator, and the report page
// as PDF.
#pragma once

#include "batch_run.h"

namespace korvelin::batch {

// Needs a QGuiApplication (fonts); the offscreen platform serves.
class QtPictures final : public PictureWriter {
public:
    bool DrawPlot(const Measurement& doc, PictureFormat format, PictureSize size,
                  std::string& bytes, std::string& error) override;
    bool DrawReport(const Measurement& doc, std::string_view fileTitle, std::string& bytes,
                    std::string& error) override;
};

} // namespace korvelin::batch
