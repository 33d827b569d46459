#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/Clock.h"
#include "console/Console.h"
#include "console/HeadlessBackend.h"
#include "console/printer/PrinterPort.h"
#include "console/sound/Sound.h"
#include "session/Session.h"

namespace morfeta::testing {

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  const std::filesystem::path& path() const { return path_; }
  std::string readFile(const std::string& name) const;
  void writeFile(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

// A whole session on a headless console, a fake clock, a memory printer and
// a scratch directory: dialogues run on it with scripted keys.
class SessionFixture : public ::testing::Test {
 protected:
  SessionFixture();

  // Writes a descriptor and a record file holding `notes` (each padded to
  // 72 characters) and opens them in the session.
  void makeArchive(const std::vector<std::string>& notes, const std::string& name = "PROVA");
  // The record file's bytes.
  std::string recordBytes() const;

  ScratchDirectory scratch;
  HeadlessBackend keys;
  FakeClock clock;
  Console console{keys, clock};
  SilentSound sound;
  MemoryPrinterSink printerSink;
  PrinterPort printer{printerSink};
  Session session{console, sound, printer, scratch.path()};
  TextScreen& screen = console.screen();
};

// A record as stored: the text padded to 72 characters, CR, LF.
std::string storedRecord(const std::string& text);

}  // namespace morfeta::testing
