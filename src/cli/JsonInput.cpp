#include "cli/JsonInput.h"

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
  explicit JsonNoteList(std::string_view bytes) : in_(bytes) {}

  ImportInput read() {
    in_.skipBlanks();
    in_.expect('[');
    in_.skipBlanks();
    if (in_.at(']')) {
      in_.take();
    } else {
      for (;;) {
        element();
        in_.skipBlanks();
        if (!in_.at(',')) break;
        in_.take();
      }
      in_.expect(']');
    }
    in_.skipBlanks();
    if (!in_.atEnd()) in_.fail("testo dopo la fine dell'elenco");
    return std::move(input_);
  }

 private:
  // A string at the cursor, as a note starting after its quote.
  InputNote stringNote() {
    InputNote note{in_.line(), in_.column() + 1, {}, {}};
    note.text = readJsonString(in_);
    return note;
  }

  void element() {
    in_.skipBlanks();
    const std::size_t line = in_.line();
    if (in_.at('"')) {
      input_.notes.push_back(stringNote());
      return;
    }
    if (!in_.at('{')) in_.fail("atteso un oggetto con la nota");
    in_.take();
    std::optional<InputNote> note;
    std::optional<std::int64_t> number;
    bool noteNotText = false;
    in_.skipBlanks();
    if (in_.at('}')) {
      in_.take();
    } else {
      for (;;) {
        in_.skipBlanks();
        if (!in_.at('"')) in_.fail("atteso il nome di un campo");
        const std::string name = readJsonString(in_);
        in_.skipBlanks();
        in_.expect(':');
        in_.skipBlanks();
        if (name == "nota" && in_.at('"')) {
          note = stringNote();
        } else if (name == "numero") {
          const std::size_t start = in_.offset();
          skipJsonValue(in_, kMemberDepth);
          number = recordNumberIn(in_.takenSince(start));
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
      input_.notes.push_back(std::move(*note));
    } else {
      input_.problems.push_back(
          {line, 0, noteNotText ? "il campo \"nota\" non è un testo" : "manca il campo \"nota\""});
    }
  }

  JsonCursor in_;
  ImportInput input_;
};

}  // namespace

ImportInput readJsonInput(std::string_view bytes) {
  JsonNoteList list(bytes);
  try {
    return list.read();
  } catch (const JsonBroken& broken) {
    ImportInput input;
    input.broken = broken.problem;
    return input;
  }
}

}  // namespace morfeta
