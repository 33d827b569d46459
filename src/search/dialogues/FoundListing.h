#pragma once
#include <cstdint>
#include <string_view>

#include "console/TextScreen.h"

namespace morfeta {

// Lists a found entry: the number and its blank in 7 on 0, the examined
// text in 15 on 0 with its own line ends; leaves the colours at 7 on 0.
void listFoundEntry(TextScreen& screen, std::string_view entry);

// "Records trovati n." with the count from column 25, then one empty line.
void printCountLine(TextScreen& screen, std::int64_t count);

}  // namespace morfeta
