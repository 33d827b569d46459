/*
 * Walks the JSON list once and hands each element to the sink before the next is read, so no list
 * of notes builds up here. A form error found anywhere below, in strings and passed-over values
 * too, travels as a thrown JsonBroken and becomes the returned problem. A well-formed object
 * without a text note is only reported to the sink, and reading goes on.
 */
#include "cli/JsonInput.h"

#include <cstdint>
#include <optional>
#include <string>

#include "cli/JsonCursor.h"
#include "cli/JsonString.h"
#include "cli/JsonValue.h"

namespace morfeta {
namespace {

// The list's elements are read by hand, the values inside them by the
// value reader: the list and an element object hold a member's value.
constexpr int kMemberDepth = 2;

class JsonNoteList {
 public:
  JsonNoteList(InputSource& source, ImportSink& sink) : in_(source), sink_(sink) {}

  void read() {
    in_.skipBlanks();
    in_.expect('[');
    in_.skipBlanks();
    if (in_.at(']')) {
      in_.take();
    } else {
      for (;;) {
        element();
        in_.skipBlanks();
        // A comma commits to another element: `["a",]` reaches element() with `]` next and breaks
        // off there.
        if (!in_.at(',')) break;
        in_.take();
      }
      in_.expect(']');
    }
    in_.skipBlanks();
    if (!in_.atEnd()) in_.fail("testo dopo la fine dell'elenco");
  }

 private:
  // A string at the cursor, as a note starting after its quote.
  struct StringNote {
    std::size_t line, column;
    EntryText text;
    std::optional<std::int64_t> number;
  };
  StringNote stringNote() {
    // Line and column are taken before the string is read, which moves the cursor: a quote in
    // column 5 gives a note starting in column 6.
    const std::size_t line = in_.line();
    const std::size_t column = in_.column() + 1;
    return {line, column, readJsonString(in_), std::nullopt};
  }
  void hand(const StringNote& note) {
    sink_.note({note.line, note.column, note.text.text(), note.text.charactersPast(), note.number});
  }

  void element() {
    in_.skipBlanks();
    const std::size_t line = in_.line();
    if (in_.at('"')) {
      hand(stringNote());
      return;
    }
    if (!in_.at('{')) in_.fail("atteso un oggetto con la nota");
    in_.take();
    std::optional<StringNote> note;
    std::optional<std::int64_t> number;
    bool noteNotText = false;
    in_.skipBlanks();
    if (in_.at('}')) {
      in_.take();
    } else {
      for (;;) {
        in_.skipBlanks();
        if (!in_.at('"')) in_.fail("atteso il nome di un campo");
        const std::string name = readJsonString(in_).text();
        in_.skipBlanks();
        in_.expect(':');
        in_.skipBlanks();
        // A repeated "nota" with text replaces the earlier one; one with another kind of value
        // leaves an earlier text standing.
        if (name == "nota" && in_.at('"')) {
          note = stringNote();
        } else if (name == "numero") {
          // The value may be of any kind; its raw bytes then decide. 12 gives the number 12, while
          // -5, 12.0 or a quoted "12" give none, and the note is handed on without one.
          in_.record();
          skipJsonValue(in_, kMemberDepth);
          number = recordNumberIn(in_.recorded());
        } else {
          noteNotText = noteNotText || name == "nota";
          skipJsonValue(in_, kMemberDepth);
        }
        in_.skipBlanks();
        if (!in_.at(',')) break;
        in_.take();
      }
      if (!in_.at('}')) in_.fail("manca la } di chiusura");
      in_.take();
    }
    if (note) {
      note->number = number;
      hand(*note);
    } else {
      sink_.problem(
          {line, 0, noteNotText ? "il campo \"nota\" non è un testo" : "manca il campo \"nota\""});
    }
  }

  JsonCursor in_;
  ImportSink& sink_;
};

}  // namespace

// Notes handed over before the break stay with the sink, so a caller that wants all or none must
// drop them itself. Other exceptions, such as a failed read of the source, pass through.
std::optional<InputProblem> readJsonInput(InputSource& source, ImportSink& sink) {
  JsonNoteList list(source, sink);
  try {
    list.read();
  } catch (const JsonBroken& broken) {
    return broken.problem;
  }
  return std::nullopt;
}

}  // namespace morfeta
