#pragma once
#include "console/Console.h"
#include "editor/Answer.h"
#include "widgets/MenuSettings.h"

namespace morfeta {

// The framed menu. Its first entry goes at the cursor; the result is
// `settings.choice`. Leaves the colours at 0 on 7.
void BoxMenu(Console& console, MenuSettings& settings, Answer& answer);

// Column of a help line of `length` characters on a row `screenWidth` wide:
// centred, halves to the even column.
int helpLineColumn(int screenWidth, int length);

}  // namespace morfeta
