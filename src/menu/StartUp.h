#pragma once
#include "menu/MainMenu.h"

namespace morfeta {

struct Session;

// The whole run after the error trap: the credits, the screen mode, then the
// archive and the main menu, read again after every creation. Returns once
// the user has confirmed leaving, with the goodbye on the screen.
void StartUp(Session& session);

// Reads the descriptor, opens the record file and runs the main menu, as
// many times as creations ask for it. The caller has closed every file.
void ReEntry(Session& session, const MenuOperations& operations = standardOperations());

}  // namespace morfeta
