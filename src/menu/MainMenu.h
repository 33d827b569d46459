#pragma once
#include <functional>

namespace morfeta {

struct Session;

// How the main menu loop ended.
enum class MenuExit {
  Confirmed,  // "Confermo": the files are closed and the goodbye is on the screen
  ReEntry,    // a creation ran: the files are closed and the descriptor must be read again
};

// The operations behind the menu entries. Tests replace them to see the dispatch.
struct MenuOperations {
  std::function<void(Session&)> insertNotes;
  std::function<void(Session&)> search;
  std::function<void(Session&)> browse;
  std::function<void(Session&)> update;
  std::function<void(Session&)> listing;
  std::function<void(Session&)> creation;
  std::function<void(Session&)> help;
  // True when the user confirmed leaving the program.
  std::function<bool(Session&)> exitConfirmation;
};

// The operations of the program itself.
const MenuOperations& standardOperations();

// The grey screen with the archive's name and the maker's line.
void MainScreen(Session& session);

// Shows the main screen and its menu, runs the chosen operation, and again,
// until the user leaves or a creation needs the descriptor read again.
MenuExit MainMenu(Session& session, const MenuOperations& operations = standardOperations());

}  // namespace morfeta
