#pragma once
#include <string>

#include "cli/CommandLine.h"
#include "search/BlockLister.h"

namespace morfeta {

// The found notes of a block as a command writes them, in one format, each
// under its record number; a blank note only `withBlankNotes`.
class NoteLister final : public BlockLister {
 public:
  NoteLister(NoteFormat format, bool withBlankNotes)
      : format_(format), withBlankNotes_(withBlankNotes) {}
  void list(const ScannedBlock& block, std::string& text) const override;

 private:
  NoteFormat format_;
  bool withBlankNotes_;
};

}  // namespace morfeta
