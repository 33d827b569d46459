#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/ImportFormats.h"

namespace morfeta {

// The records an import stores, made from the entries of an input one at
// a time and laid out one after another in one buffer, which the caller
// takes away as it fills. Refusals, and the entries a reader found without
// a note, go to `refused` in the input's order.
class NoteRecordMaker {
 public:
  using Refusal = std::function<void(const InputProblem&)>;
  explicit NoteRecordMaker(Refusal refused) : refused_(std::move(refused)) {}
  virtual ~NoteRecordMaker() = default;
  NoteRecordMaker(const NoteRecordMaker&) = delete;
  NoteRecordMaker& operator=(const NoteRecordMaker&) = delete;

  virtual void add(const InputNoteText& note) = 0;
  // After the last entry: what was held back for the entry after it.
  virtual void finish() {}
  void refuse(const InputProblem& problem);

  // The records laid out since the caller last cleared them.
  std::string& records() { return records_; }
  std::int64_t notes() const { return notes_; }
  std::size_t blankLines() const { return blankLines_; }  // empty or all blanks, skipped
  std::size_t refusals() const { return refusals_; }

 protected:
  std::string records_;
  std::int64_t notes_ = 0;
  std::size_t blankLines_ = 0;

 private:
  Refusal refused_;
  std::size_t refusals_ = 0;
};

// The notes of an input made ready to store as the insertion stores them
// (capitals, code page 437, a long note in two records). A note of plain
// printable ASCII that fits one record goes straight into the buffer; the
// others through the code page conversion.
//
// A note is refused when it holds a character code page 437 has no code
// for, or a control character; when it is longer than two records hold;
// and when it is exactly 72 characters ending in the continuation mark,
// which would join the note after it.
class NotePreparation : public NoteRecordMaker {
 public:
  using NoteRecordMaker::NoteRecordMaker;
  void add(const InputNoteText& note) override;

 private:
  bool addPlain(std::string_view text);
};

// The same for a whole input in memory: the texts of the records (without
// their blank fill) and every problem, in the order of their lines.
struct PreparedNotes {
  std::vector<std::string> records;
  std::int64_t notes = 0;
  std::size_t blankLines = 0;
  std::vector<InputProblem> problems;
};
PreparedNotes prepareNotes(const ImportInput& input);

}  // namespace morfeta
