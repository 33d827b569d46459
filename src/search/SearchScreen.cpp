/*
 * Returns at once and leaves the session it is given untouched.
 */
#include "search/SearchScreen.h"

#include "shell/Session.h"

namespace morfeta {

void runSearchScreen(Session&) {}

}  // namespace morfeta
