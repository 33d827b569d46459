#pragma once

namespace morfeta {

struct Session;

// The small "Resta" / "Confermo" box over the main screen. True after
// "Confermo": the files are closed and the goodbye line stands alone on a
// black screen. False for "Resta" and Esc.
bool ExitConfirmation(Session& session);

// The goodbye line.
inline constexpr const char* kGoodbye = "Grazie ed arrivederci";

}  // namespace morfeta
