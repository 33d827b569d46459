#pragma once

namespace morfeta {

// Whether the terminal database has an entry for the terminal type `type`.
bool terminalIsDescribed(const char* type);

}  // namespace morfeta
