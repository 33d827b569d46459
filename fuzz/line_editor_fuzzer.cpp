// Arbitrary keys typed into the line editor, at any width and place the
// callers' contract allows, in both modes: the answer is empty or exactly the
// field's width, holds no refused character, and a number field shows its
// value's whole part.
//
// Input: width byte, mode byte, row byte, column byte, then the keys: 0xFF k
// is the extended key with scan code k, any other byte that ordinary key.
// Enter ends the script if the keys have not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/Clock.h"
#include "console/Console.h"
#include "console/HeadlessBackend.h"
#include "editor/Answer.h"
#include "editor/LineEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int width = 1 + data[0] % 72;
  const auto mode =
      data[1] % 2 == 0 ? morfeta::EntryMode::TextMode : morfeta::EntryMode::NumberMode;
  const int row = 1 + data[2] % morfeta::TextScreen::kRows;
  // The field and its two end marks fit on the row.
  const int column = 1 + data[3] % (morfeta::TextScreen::kColumns - width - 1);

  morfeta::HeadlessBackend keys;
  for (std::size_t i = 4; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size) {
      keys.extended(data[++i]);
    } else {
      keys.key(morfeta::Key::ordinary(data[i] == 0 ? 1 : data[i]));
    }
  }
  keys.enter();
  morfeta::FakeClock clock;
  morfeta::Console console{keys, clock};
  console.screen().locate(row, column);
  morfeta::Answer answer;
  morfeta::LineEditor(console, answer, width, mode);

  const std::string& text = answer.text;
  if (!text.empty() && text.size() != static_cast<std::size_t>(width)) std::abort();
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || c == ',' || c == ':' || c == '"') std::abort();
  }
  if (text.empty() && answer.value != 0) std::abort();
  if (mode == morfeta::EntryMode::NumberMode && !text.empty() &&
      text != morfeta::numberFieldText(answer.value, width)) {
    std::abort();
  }
  if (console.screen().column() != 1) std::abort();
  return 0;
}
