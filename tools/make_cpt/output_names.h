// korvelin-make-cpt: the names a conversion writes and removes, checked against its input,
// and the earlier parts of a --split series that a shorter series leaves over.
#pragma once

#include <string>
#include <vector>

#include "convert.h"

namespace korvelin::makecpt {

// The files of an earlier --split into `output` that lie beyond the `count` parts of this one:
// OUTPUT-NN.ext with any number of two or more digits that this run does not write. Files
// and links only; sorted.
std::vector<std::string> EarlierParts(const std::string& output, std::size_t count);

// False, with `error` naming both, when a file written or removed is the input itself, links
// followed (also another hard link of it). Standard input ("-") is never refused.
bool SparesInput(const Conversion& conversion, const std::string& input, std::string& error);

} // namespace korvelin::makecpt
