#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "cli/NoteImport.h"

namespace morfeta {

// The records of an archive written out whole (every record under its
// number, a blank one with an empty text, each byte as its glyph), turned
// back into the record file's texts byte for byte: no capitals, no byte
// refused, and the numbers saying where each note starts, so that a note
// numbered one past the note before it is one record and two past it a
// continued note of two. An entry without a number, out of that order, or
// too long for its records is a problem, and nothing is then restored;
// after an entry without a number or out of order the rest is not looked
// at. A record of 72 characters ending in the mark can only be the last,
// so it waits for the entry after it.
class NoteRestoration : public NoteRecordMaker {
 public:
  using NoteRecordMaker::NoteRecordMaker;
  void add(const InputNoteText& note) override;
  void finish() override;

 private:
  std::int64_t next_ = 1;  // the record the next note starts in
  bool stopped_ = false;
  // A record ending in the mark, kept back until it is known to be the last.
  std::optional<std::string> waiting_;
  InputNoteText waitingNote_;
};

}  // namespace morfeta
