#pragma once
#include <map>
#include <string>

namespace morfeta::testing {

// Each option the usage text of `morfeta --help` lists, and whether it
// takes a value: an option line starts "  -", and what stands before its
// description ("-h, --help", "--search ESPR") names the option and its
// values.
std::map<std::string, bool> helpOptions();

}  // namespace morfeta::testing
