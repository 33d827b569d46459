#pragma once
#include <filesystem>

#include "archive/OpenArchive.h"
#include "console/Console.h"
#include "editor/Answer.h"
#include "printer/PrinterPort.h"
#include "search/ResultSet.h"
#include "sound/Sound.h"
#include "widgets/MenuSettings.h"

namespace morfeta {

// Everything the operations share for one run: the devices, the open
// archive, the menu settings, the shared answer and the found records.
struct Session {
  Session(Console& console_, Sound& sound_, PrinterPort& printer_,
          std::filesystem::path directory = ".")
      : console(console_), sound(sound_), printer(printer_), archive(std::move(directory)) {}

  Console& console;
  Sound& sound;
  PrinterPort& printer;
  OpenArchive archive;
  MenuSettings menu;
  Answer answer;
  ResultSet results;

  TextScreen& screen() { return console.screen(); }
};

}  // namespace morfeta
