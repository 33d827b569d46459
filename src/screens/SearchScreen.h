#pragma once

namespace morfeta {

struct Session;

// "Ricerca": asks for expressions until an empty answer.
void runSearchScreen(Session& session);

}  // namespace morfeta
