// The dialog that chooses the sweep and the channel of the ABF recording shown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class QWidget;

namespace korvelin {

// Shows the edit of the sweep's number holding `sweep` (Windows ANSI), "of `sweepCount`", and
// the list of `channels` (Windows ANSI) with the one at `channel` chosen, modally over `owner`.
// OK puts the edit's text into `sweep` and the list's choice into `channel` and gives true;
// Cancel leaves them and gives false.
bool RunSweepChannelDialog(QWidget* owner, std::size_t sweepCount,
                           const std::vector<std::string>& channels, std::string& sweep,
                           std::size_t& channel);

} // namespace korvelin
