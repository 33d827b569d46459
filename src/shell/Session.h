#pragma once
#include <filesystem>

#include "archive/ArchiveDescriptor.h"
#include "archive/ArchiveLock.h"
#include "archive/RecordFile.h"
#include "console/Console.h"
#include "console/PrinterPort.h"
#include "console/Sound.h"
#include "editor/Answer.h"
#include "search/ResultSet.h"
#include "shell/widgets/MenuSettings.h"

namespace morfeta {

// Everything the operations share for one run: the devices, the open
// archive, the menu settings, the shared answer and the found records.
struct Session {
  Session(Console& console_, Sound& sound_, PrinterPort& printer_,
          std::filesystem::path directory_ = ".")
      : console(console_), sound(sound_), printer(printer_), directory(std::move(directory_)) {}

  Console& console;
  Sound& sound;
  PrinterPort& printer;
  // Where the descriptor file lives (the current directory in a real run).
  std::filesystem::path directory;

  ArchiveDescriptor descriptor;
  RecordFile records;
  ArchiveLock archiveLock;  // held while the archive is open
  MenuSettings menu;
  Answer answer;
  ResultSet results;

  TextScreen& screen() { return console.screen(); }
};

}  // namespace morfeta
