/*
 * Returns to the caller at once, leaving the session as it was.
 */
#include "records/UpdateByNumber.h"

#include "shell/Session.h"

namespace morfeta {

void UpdateByNumber(Session&) {}

}  // namespace morfeta
