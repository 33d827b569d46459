#pragma once
#include <string>
#include <vector>

#include "base/Failure.h"
#include "console/TextScreen.h"

namespace morfeta {

// The final report of a fatal failure, written at the cursor in the current
// colours: the failure number and the line number 0 in the first two print
// zones, then the text, the module and the code location. Gives the two
// lines as written (code page 437), so they can be shown again once the
// screen is gone.
std::vector<std::string> FailureReport(TextScreen& screen, const Failure& failure);

// The line that follows the report on the standard error, in the usual form
// "morfeta: FILE: reason" (UTF-8), or an empty text when the failure has no
// detail. Control characters of a file name or of a spooler's message are
// shown as "?", so that nothing in them can command the terminal.
std::string FailureDetailLine(const Failure& failure);

}  // namespace morfeta
