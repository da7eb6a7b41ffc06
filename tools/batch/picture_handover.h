// Handing a run that asks for pictures over to korvelin-batch-pictures, the same tool linked
// with Qt, so that runs without pictures never load it.
#pragma once

#include <string>

#include "run/run_options.h"

namespace korvelin::batch {

// What a build without Qt, which has no korvelin-batch-pictures, says to a run that asks for
// pictures: the options asked for are not available.
std::string PicturesNotInThisBuild(const RunOptions& options);

// Replaces this process with korvelin-batch-pictures and the same arguments. It is looked
// for beside this program (the build tree) and then where the install puts it. Returns only
// on failure, with the reason.
std::string HandOverToPictures(char** argv);

} // namespace korvelin::batch
