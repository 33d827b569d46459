#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "printer/PrinterPort.h"
#include "screens/Session.h"
#include "sound/Sound.h"
#include "support/ArchiveFiles.h"
#include "support/ConsoleFixture.h"
#include "support/ScratchDirectory.h"

namespace morfeta::testing {

// A whole session on a headless console, a fake clock, a memory printer and
// a scratch directory: dialogues run on it with scripted keys.
class SessionFixture : public ConsoleFixture {
 protected:
  SessionFixture();

  // Writes a descriptor and a record file holding `notes` (each padded to
  // 72 characters) and opens them in the session.
  void makeArchive(const std::vector<std::string>& notes, const std::string& name = "PROVA");
  // The record file's bytes.
  std::string recordBytes() const;

  ScratchDirectory scratch;
  SilentSound sound;
  MemoryPrinterSink printerSink;
  PrinterPort printer{printerSink};
  Session session{console, sound, printer, scratch.path()};
};

}  // namespace morfeta::testing
