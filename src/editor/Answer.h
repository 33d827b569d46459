#pragma once
#include <string>

namespace morfeta {

// The one shared answer: the box menu and the yes/no prompts leave the key
// just read in `text`, the line editor its typed answer and its value.
// Every use overwrites it.
struct Answer {
  std::string text;
  double value = 0;
};

}  // namespace morfeta
