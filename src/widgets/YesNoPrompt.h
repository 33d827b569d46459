#pragma once
#include "console/Console.h"
#include "editor/Answer.h"

namespace morfeta {

enum class YesNoAnswer { Yes, No };

// S or N right after a question already on the screen; Esc counts as No.
// Only a key the user pressed answers: pasted keys are dropped.
// Echoes "Si" or "No" in 15 on 0, ends the line unless on row 25, and
// restores the colour of the question.
YesNoAnswer YesNoPrompt(Console& console, Answer& answer);

// Only S or N; echoes "SI" or "NO" and leaves "S" or "N" in the answer.
void StrictYesNoPrompt(Console& console, Answer& answer);

}  // namespace morfeta
