#include "menu/ExitConfirmation.h"

#include "archive/OpenArchive.h"
#include "screens/Session.h"
#include "widgets/BoxMenu.h"

namespace morfeta {

bool ExitConfirmation(Session& session) {
  MenuSettings& menu = session.menu;
  menu.boxColour = 5;
  menu.boxWidth = 20;
  static constexpr MenuEntry kEntries[] = {
      {"Resta", "Ritorna al Menu SENZA abbandonare il programma"},
      {"Confermo", "E' confermata l'intenzione di abbandonare il programma"},
  };
  menu.setEntries(kEntries);

  TextScreen& screen = session.screen();
  screen.locate(18, 51);
  BoxMenu(session.console, menu, session.answer);
  if (menu.choice != 2) return false;

  closeArchive(session.archive);
  screen.setColours(kPlainText);
  menu.screenWidth = 80;
  screen.clear();
  screen.locate(7, 15);
  screen.printLine(kGoodbye);
  screen.lineEnd();
  return true;
}

}  // namespace morfeta
