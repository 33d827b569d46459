#pragma once

namespace morfeta {

struct Session;

// "Visione": shows the found notes one by one; prints the marked ones.
void runBrowseScreen(Session& session);

}  // namespace morfeta
