#include "menu/MainMenu.h"

#include "archive/OpenArchive.h"
#include "menu/ExitConfirmation.h"
#include "menu/HelpPage.h"
#include "screens/ArchiveCreation.h"
#include "screens/BrowseScreen.h"
#include "screens/InsertNotes.h"
#include "screens/PrintListing.h"
#include "screens/SearchScreen.h"
#include "screens/Session.h"
#include "screens/UpdateByNumber.h"
#include "widgets/BoxMenu.h"

namespace morfeta {
namespace {

constexpr MenuEntry kEntries[] = {
    {"Inserimento", "Immette i nuovi records nell'archivio"},
    {"Ricerca", "Estrae i records che soddisfono le condizioni di ricerca"},
    {"Visione", "Visualizza singolarmente i records estratti"},
    {"Aggiornamento", "Modifica o annulla un record gi\x85 memorizzato"},
    {"Tabulati", "Stampa su video o su carta tutto o parte dell'archivio"},
    {"Nuovo", "Crea un nuovo archivio"},
    {"Help", "Help in linea"},
    {"Fine Programma", "Esce dal programma e torna al sistema operativo"},
};

void fillMenuSettings(MenuSettings& menu) {
  menu.screenWidth = 80;
  menu.boxColour = 4;
  menu.boxWidth = 25;
  menu.setEntries(kEntries);
}

}  // namespace

const MenuOperations& standardOperations() {
  static const MenuOperations operations{
      InsertNotes,  SearchScreen,    BrowseScreen, UpdateByNumber,
      PrintListing, ArchiveCreation, ShowHelpPage, ExitConfirmation,
  };
  return operations;
}

void MainScreen(Session& session) {
  TextScreen& screen = session.screen();
  screen.setColours(15, 7);
  session.menu.screenWidth = 80;
  screen.clear();
  // The name is written as stored: trailing blanks are grey on grey, so a
  // padded name looks the same as one without padding.
  screen.locate(3, 35);
  screen.printText(session.archive.descriptor.name);
  screen.locate(5, 44);
  screen.printText("by Ortavi");
}

MenuExit MainMenu(Session& session, const MenuOperations& operations) {
  for (;;) {
    MainScreen(session);
    fillMenuSettings(session.menu);
    session.screen().locate(10, 29);
    BoxMenu(session.console, session.menu, session.answer);
    session.screen().setColours(kPlainText);

    switch (session.menu.choice) {
      case 1:
        operations.insertNotes(session);
        break;
      case 2:
        operations.search(session);
        break;
      case 3:
        operations.browse(session);
        break;
      case 4:
        operations.update(session);
        break;
      case 5:
        operations.listing(session);
        break;
      case 6:
        // Whether it created an archive or not, the descriptor on disk now
        // says which archive is current.
        operations.creation(session);
        closeArchive(session.archive);
        return MenuExit::ReEntry;
      case 7:
        operations.help(session);
        break;
      default:  // 8, or 0 for Esc
        if (operations.exitConfirmation(session)) return MenuExit::Confirmed;
        break;
    }
  }
}

}  // namespace morfeta
