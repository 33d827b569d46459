/*
 * Steps through the found entries one key at a time, then prints the ones marked on the way.
 * Marking only collects copies of the entries, so the printer is first used when browsing is over.
 * With nothing marked no print job is opened.
 */
#include "screens/BrowseScreen.h"

#include <string>
#include <vector>

#include "console/Key.h"
#include "screens/Session.h"

namespace morfeta {
namespace {

void drawTitle(TextScreen& screen) {
  screen.setColours(kPlainText);
  screen.clear();
  screen.lineEnd();
  screen.tab(33);
  screen.printLine("VISIONE");
  screen.tab(57);
  screen.printLine("P = Stampa");
  screen.lineEnd();
}

// Shows every entry, one key each; gives the marked ones in marking order.
// Esc stops at once, without the closing line.
std::vector<std::string> browseEntries(Session& session) {
  TextScreen& screen = session.screen();
  const ResultSet& results = session.results;
  std::vector<std::string> marked;
  for (std::int64_t index = 1; index <= results.browsingCount(); ++index) {
    const std::string entry = results.entryAt(index);
    screen.setColours(kBrightText);
    screen.printText(entry);
    screen.setColours(kPlainText);
    const std::uint8_t key = session.console.waitCharacter();
    // Leaving early keeps the marks made so far: Esc on the fourth entry after P on the first two
    // still prints those two.
    if (key == keys::kEscape) return marked;
    // The key that marks also moves on, so an index is marked at most once.
    if (key == 'P' || key == 'p') marked.push_back(entry);
  }
  screen.nextZone();
  screen.nextZone();
  screen.printLine(" Fine records");
  session.console.waitCharacter();
  return marked;
}

void printMarked(PrinterPort& printer, const std::vector<std::string>& marked) {
  PrintJob job(printer);
  printer.printText(std::string(29, ' ') + "Records evidenziati");
  printer.lineEnd();
  printer.lineEnd();
  printer.lineEnd();
  for (const std::string& entry : marked) {
    printer.printText(entry);
    printer.lineEnd();
  }
  printer.formFeed();
  // Reached only when every line and the form feed went through; an exception before it skips
  // finish().
  job.finish();
}

}  // namespace

void BrowseScreen(Session& session) {
  drawTitle(session.screen());
  const std::vector<std::string> marked = browseEntries(session);
  if (!marked.empty()) printMarked(session.printer, marked);
}

}  // namespace morfeta
