#pragma once

namespace morfeta {

struct Session;

// "Ricerca": asks for expressions until an empty answer.
void SearchScreen(Session& session);

}  // namespace morfeta
