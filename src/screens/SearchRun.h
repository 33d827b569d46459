#pragma once
#include "search/Query.h"

namespace morfeta {

struct Session;

// Runs one search: over the archive's notes, or over the previous result
// when the query asks for it. Lists every found note, stores it in the
// session's found records, prints the count line and publishes the result.
// Esc stops the scan after the note being examined.
void runSearch(Session& session, const Query& query);

}  // namespace morfeta
