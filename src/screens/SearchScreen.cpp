#include "screens/SearchScreen.h"

#include "editor/LineEditor.h"
#include "screens/SearchRun.h"
#include "screens/Session.h"
#include "search/QueryParser.h"

namespace morfeta {
namespace {

constexpr int kTitleColumn = 33;
constexpr int kLegendColumn = 15;
constexpr const char* kLegend = "-AND-     -OR-     NOT-     ALM-     #      @";

void drawHeading(TextScreen& screen) {
  screen.setColours(kPlainText);
  screen.clear();
  screen.lineEnd();
  screen.tab(kTitleColumn);
  screen.printLine("RICERCA");
  screen.lineEnd();
  screen.tab(kLegendColumn);
  screen.printLine(kLegend);
}

}  // namespace

// The dialogue grows down the screen, one expression after another, and
// scrolls; an empty answer leaves the last completed result published.
void SearchScreen(Session& session) {
  TextScreen& screen = session.screen();
  drawHeading(screen);
  for (;;) {
    session.results.resetRunningCount();
    screen.lineEnd();
    screen.printText("? ? ");
    LineEditor(session.console, session.answer, kNoteWidth, EntryMode::TextMode);
    if (session.answer.text.empty()) return;
    const Query query = parseQuery(session.answer.text);
    screen.lineEnd();
    runSearch(session, query);
  }
}

}  // namespace morfeta
