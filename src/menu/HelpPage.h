#pragma once

namespace morfeta {

struct Session;

// "Help": two pages of text, each held until a key; leaves 7 on 0.
void ShowHelpPage(Session& session);

}  // namespace morfeta
