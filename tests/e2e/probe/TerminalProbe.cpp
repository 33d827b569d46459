// A small program around the terminal backend alone, for the end-to-end
// tests of the terminal: it draws a known screen, shows each key it
// receives and, on "Q" or a signal, writes every key to keys.txt. "X"
// calls exit(), "T" terminate() and "S" raises SIGSEGV while the full
// screen is on.
//
//   terminal_probe [wait|poll]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "console/Key.h"
#include "console/TerminalBackend.h"
#include "console/TextScreen.h"

namespace {

void drawFixedScreen(morfeta::TextScreen& screen) {
  screen.setColours(7, 0);
  screen.clear();
  screen.locate(1, 1);
  screen.printText("SONDA \x10\x11\x16\xC4\xC9\xCD\xDC\x85");
  // Each colour as a foreground, then as a background.
  for (int colour = 0; colour < 16; ++colour) {
    screen.locate(2, 1 + colour);
    screen.setColours(colour, 0);
    screen.printText("X");
  }
  for (int colour = 0; colour < 8; ++colour) {
    screen.locate(2, 21 + colour);
    screen.setColours(15, colour);
    screen.printText("Y");
  }
  screen.setColours(7, 0);
  // A stored escape byte: shown as its glyph, never sent raw.
  screen.locate(3, 1);
  screen.printText("\x1B[2J<");
  screen.locate(25, 1);
  screen.printText("RIGA 25");
  screen.locate(24, 1);
  screen.printText("RIGA 24");
}

void showKey(morfeta::TextScreen& screen, std::size_t count, morfeta::Key key) {
  screen.locate(4, 1);
  screen.printText("tasti " + std::to_string(count) + " ultimo " + std::to_string(key.code) + " " +
                   std::to_string(key.scan) + "     ");
}

void writeKeys(const std::vector<morfeta::Key>& keys, const std::string& ending) {
  std::FILE* file = std::fopen("keys.txt", "w");
  if (file == nullptr) return;
  for (morfeta::Key key : keys) std::fprintf(file, "%d %d\n", key.code, key.scan);
  std::fprintf(file, "%s\n", ending.c_str());
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  bool polling = argc > 1 && std::strcmp(argv[1], "poll") == 0;
  std::vector<morfeta::Key> keys;
  try {
    morfeta::TerminalBackend terminal;
    morfeta::TextScreen screen;
    drawFixedScreen(screen);
    long polls = 0;
    for (;;) {
      morfeta::Key key;
      if (polling) {
        std::optional<morfeta::Key> polled = terminal.pollKey(screen, nullptr);
        if (++polls % 1000 == 0) {
          screen.locate(5, 1);
          screen.printText("giri " + std::to_string(polls / 1000) + "    ");
        }
        if (!polled) continue;
        key = *polled;
      } else {
        key = terminal.waitKey(screen);
      }
      keys.push_back(key);
      showKey(screen, keys.size(), key);
      if (key.code == 'Q') break;
      // Unusual ways out, which must still restore the terminal.
      if (key.code == 'X') std::exit(3);
      if (key.code == 'T') std::terminate();
      if (key.code == 'S') std::raise(SIGSEGV);
    }
    terminal.leave();
    writeKeys(keys, "fine");
    std::puts("sonda finita");
    return 0;
  } catch (const morfeta::ProgramInterrupted& interrupted) {
    writeKeys(keys, "interrotta " + std::to_string(interrupted.signal()));
    return 128 + interrupted.signal();
  } catch (const std::exception& error) {
    std::printf("sonda: %s\n", error.what());
    return 2;
  }
}
