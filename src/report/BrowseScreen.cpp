/*
 * Gives control straight back without drawing or reading a key.
 */
#include "report/BrowseScreen.h"

#include "shell/Session.h"

namespace morfeta {

void runBrowseScreen(Session&) {}

}  // namespace morfeta
