#pragma once
#include "console/Console.h"
#include "editor/Answer.h"

namespace morfeta {

enum class EntryMode { TextMode, NumberMode };

// The one-line entry field. Draws the field at the cursor, collects keys
// until Enter and leaves the answer in `answer`: the empty text for Enter on
// an empty field, otherwise exactly `fieldWidth` characters. On return the
// colours are 7 on 0 and the cursor is at column 1 of the next row.
void LineEditor(Console& console, Answer& answer, int fieldWidth, EntryMode mode);

// The answer text of a number field: the value cut toward zero, right-aligned
// in `fieldWidth` characters, only the last `fieldWidth` kept.
std::string numberFieldText(double value, int fieldWidth);

}  // namespace morfeta
