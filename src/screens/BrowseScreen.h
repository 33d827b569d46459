#pragma once

namespace morfeta {

struct Session;

// "Visione": shows the found notes one by one; prints the marked ones.
void BrowseScreen(Session& session);

}  // namespace morfeta
