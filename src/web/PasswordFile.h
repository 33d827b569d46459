#pragma once
#include <string>

namespace morfeta {

// The password of --password-file: the file's text without its trailing
// line end. A file that its group or others may read, or that is empty,
// too long or unreadable, is a ServeRefusal naming it.
std::string readPasswordFile(const std::string& file);

}  // namespace morfeta
