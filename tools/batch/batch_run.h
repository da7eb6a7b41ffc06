// One run of korvelin-batch: the settings, the data file and every option applied to a
// Document in their fixed order by the same core operations as the window's dialogs and
// commands, with all outputs written only when the whole run has succeeded.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "batch_options.h"
#include "document/document.h"

namespace korvelin::batch {

// The pictures need Qt; the program that links it supplies them. Each draws a complete
// picture into `bytes`, which the run writes with its other outputs, or returns false with
// the reason in `error`.
class PictureWriter {
public:
    virtual ~PictureWriter() = default;
    // The client area of `size` as the window shows it: the plot painted on the window's
    // background. Painting updates the Document's plot rectangle and scales.
    virtual bool DrawPlot(Document& doc, PictureFormat format, PictureSize size, std::string& bytes,
                          std::string& error) = 0;
    // The report page, as Print puts it on paper. FileTitle holds the name the report shows
    // as far as its field takes it; `fileTitle` is that name whole, in UTF-8.
    virtual bool DrawReport(const Document& doc, std::string_view fileTitle, std::string& bytes,
                            std::string& error) = 0;
};

// Runs `options` and returns the exit status. What the run prints goes to `out`, followed by
// the outputs named "-" (the export and the pictures), before the output files are put in
// place together; an error goes to `err` as one line. `pictures` may be null when
// the options ask for no picture.
int RunBatch(const BatchOptions& options, PictureWriter* pictures, std::ostream& out,
             std::ostream& err);

} // namespace korvelin::batch
