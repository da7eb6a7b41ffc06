// Handing a run that asks for pictures over to korvelin-batch-pictures, the same tool linked
// with Qt, so that runs without pictures never load it.
#pragma once

#include <string>

namespace korvelin::batch {

// Replaces this process with korvelin-batch-pictures and the same arguments. It is looked
// for beside this program (the build tree) and then where the install puts it. Returns only
// on failure, with the reason.
std::string HandOverToPictures(char** argv);

} // namespace korvelin::batch
