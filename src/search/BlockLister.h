#pragma once
#include <string>

#include "search/ScannedBlock.h"

namespace morfeta {

// Turns the found notes of a matched block into the text that lists them,
// on the thread that matched the block: a listing of many notes is made on
// every core, and only written out in record order. Called from several
// threads at once, so it keeps nothing of its own.
class BlockLister {
 public:
  virtual void list(const ScannedBlock& block, std::string& text) const = 0;

 protected:
  ~BlockLister() = default;
};

}  // namespace morfeta
