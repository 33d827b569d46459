/*
 * Comes back immediately; the session it receives is not touched.
 */
#include "report/PrintListing.h"

#include "shell/Session.h"

namespace morfeta {

void PrintListing(Session&) {}

}  // namespace morfeta
