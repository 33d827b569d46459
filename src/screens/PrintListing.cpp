#include "screens/PrintListing.h"

#include <optional>

#include "console/Key.h"
#include "editor/LineEditor.h"
#include "screens/ListingFormat.h"
#include "screens/Session.h"
#include "widgets/BoxMenu.h"

namespace morfeta {
namespace {

constexpr double kNoteInterval = 0.05;

enum class ListingTarget { Screen, ScreenAndPrinter };

std::optional<ListingTarget> chooseTarget(Session& session) {
  MenuSettings& menu = session.menu;
  menu.boxWidth = 20;
  menu.boxColour = 2;
  static constexpr MenuEntry kEntries[] = {
      {"Video", "Stampa il tabulato sul video"},
      {"Stampante", "Stampa il tabulato sulla stampante"},
      {"Abbandona", "Abbandona la stampa e torna al Menu"},
  };
  menu.setEntries(kEntries);
  session.screen().locate(17, 51);
  BoxMenu(session.console, menu, session.answer);
  switch (menu.choice) {
    case 1:
      return ListingTarget::Screen;
    case 2:
      return ListingTarget::ScreenAndPrinter;
    default:
      return std::nullopt;
  }
}

// Asks at `row` until the answer is a record number from `lowest` to
// `highest`; Enter alone gives `whenEmpty`.
std::int64_t askBound(Session& session, int row, const char* question, std::int64_t lowest,
                      std::int64_t highest, std::int64_t whenEmpty) {
  for (;;) {
    session.screen().locate(row, 10);
    session.screen().printText(question);
    LineEditor(session.console, session.answer, 4, EntryMode::NumberMode);
    if (session.answer.text.empty()) return whenEmpty;
    if (auto bound = roundedBound(session.answer.value, lowest, highest)) return *bound;
  }
}

// Shows record `number` and, with a printed listing, prints it as well.
// The job opens with the first note sent, once that note is on the screen,
// so a printer that cannot be reached fails under the first note.
void listRecord(Session& session, std::int64_t number, std::optional<PrintJob>* job) {
  const std::string record = session.archive.records.read(number);
  const std::string field = listingNumberField(number);
  TextScreen& screen = session.screen();
  screen.setColours(kPlainText);
  screen.printText(field);
  screen.setColours(kBrightText);
  screen.printText(record);
  screen.setColours(kPlainText);
  if (job != nullptr) {
    if (!job->has_value()) job->emplace(session.printer);
    session.printer.printText(field);
    session.printer.printText(record);
  }
}

enum class KeyAction { GoOn, Stop };

// Esc stops; any other key waiting pauses until the next key.
KeyAction pollStopOrPause(Console& console) {
  const std::optional<Key> key = console.pollKey();
  if (!key) return KeyAction::GoOn;
  if (key->code == keys::kEscape) return KeyAction::Stop;
  console.waitCharacter();
  return KeyAction::GoOn;
}

}  // namespace

void PrintListing(Session& session) {
  const std::int64_t noteCount = session.archive.descriptor.noteCount;
  if (noteCount < 1) return;
  const std::optional<ListingTarget> target = chooseTarget(session);
  if (!target) return;

  TextScreen& screen = session.screen();
  screen.setColours(kPlainText);
  screen.clear();
  screen.locate(3, 33);
  screen.printLine("TABULATI");

  const std::int64_t first = askBound(session, 9, "Iniziando da ? ", 1, noteCount, 1);
  const std::int64_t last = askBound(session, 12, "Terminando a ? ", first, noteCount, noteCount);
  screen.lineEnd();
  screen.lineEnd();

  const bool toPrinter = *target == ListingTarget::ScreenAndPrinter;
  std::optional<PrintJob> job;

  for (std::int64_t number = first; number <= last; ++number) {
    listRecord(session, number, toPrinter ? &job : nullptr);
    if (pollStopOrPause(session.console) == KeyAction::Stop) break;
    session.console.pause(kNoteInterval);
  }
  // The job goes to the spooler as soon as the listing ends, not only
  // after the closing key.
  if (job) job->finish();
  session.console.waitCharacter();
}

}  // namespace morfeta
