#include "menu/StartUp.h"

#include "menu/CreditsScreen.h"
#include "menu/MainMenu.h"
#include "screens/ArchiveRecovery.h"
#include "screens/Session.h"

namespace morfeta {
namespace {

// 80 columns by 25 rows in colour: setting the mode clears the screen.
void setTextMode(Session& session) {
  session.menu.screenWidth = 80;
  session.screen().clear();
}

}  // namespace

void ReEntry(Session& session, const MenuOperations& operations) {
  // A loop, not a call from the menu back into itself: a creation from the
  // menu closes the files and the descriptor is read again here.
  do {
    ArchiveRecovery(session);
  } while (MainMenu(session, operations) == MenuExit::ReEntry);
}

void StartUp(Session& session) {
  CreditsScreen(session);
  setTextMode(session);
  ReEntry(session);
}

}  // namespace morfeta
