/*
 * Runs the built program from the outside and checks what a user would see. The terminal tests
 * write an archive into a scratch directory, start the program in tmux and wait for an expected
 * text before they send the next key or read the screen. Whole rows are compared as text, while
 * colours are compared by replaying the captured escapes into cells. The command-line answers need
 * no terminal, so they are read through a pipe.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/ArchiveFiles.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

// The count is of repetitions, not bytes: 25 times "═" is 25 columns but 75 bytes in UTF-8.
std::string repeat(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// The count must not be negative: the cast would turn it into a huge size and the string would
// throw.
std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// One cell of a captured row: its character (UTF-8) and the colour state
// the terminal had set for it, whatever colour numbers the terminal uses.
struct Cell {
  std::string character;
  // Colours are kept as the escape's own text, such as "31" or "38;5;19", so two spellings of the
  // same colour count as different.
  std::string foreground = "default";
  std::string background = "default";
  bool bold = false;
  // The character is left out on purpose, so that cells with different glyphs can be compared for
  // their colours alone.
  bool sameColours(const Cell& other) const {
    return foreground == other.foreground && background == other.background && bold == other.bold;
  }
};

// Applies the parameters of one colour escape to the state, in order. "1;38;5;19" splits into four
// items: 1 sets bold, then 38 takes the 5 and the 19 with it and the foreground becomes "38;5;19".
// Codes not listed here, such as underline, leave the state as it is.
void applySgr(const std::string& parameters, Cell& state) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = parameters.find(';', start);
    items.push_back(parameters.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An empty item counts as 0, so the bare escape "ESC[m" resets everything.
    const int value = items[i].empty() ? 0 : std::stoi(items[i]);
    // 38;5;n and 38;2;r;g;b carry their colour in the next items.
    const auto extended = [&](std::string& target) {
      std::string colour = items[i];
      const std::size_t count = i + 1 < items.size() && items[i + 1] == "2" ? 4 : 2;
      // Moving i forward here matters: otherwise the 5 and the 19 of "38;5;19" would be read again
      // as codes of their own. The bound on i stops at a sequence that is cut short.
      for (std::size_t k = 1; k <= count && i + 1 < items.size(); ++k) colour += ";" + items[++i];
      target = colour;
    };
    if (value == 0) {
      state = Cell{};
    } else if (value == 1) {
      state.bold = true;
    } else if (value == 22) {
      state.bold = false;
    } else if (value == 38) {
      extended(state.foreground);
    } else if (value == 48) {
      extended(state.background);
    } else if (value == 39) {
      state.foreground = "default";
    } else if (value == 49) {
      state.background = "default";
    } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97)) {
      state.foreground = items[i];
    } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
      state.background = items[i];
    }
  }
}

// The cells of a row captured with its colour escapes; the state carries
// over from the rows above, as the capture writes only the changes.
std::vector<Cell> cellsOf(const std::vector<std::string>& rows, int row) {
  // Rows count from 1. All rows down to the wanted one are replayed for their state, but the cells
  // are cleared at each row, so those of the last one remain. The cell at index n - 1 is column n
  // as long as each character is one column wide.
  Cell state;
  std::vector<Cell> cells;
  for (int r = 1; r <= row; ++r) {
    const std::string& text = rows[static_cast<std::size_t>(r - 1)];
    cells.clear();
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
        // Any control sequence is skipped up to its final letter, but only those ending in "m"
        // change the state. One without a final letter ends the row.
        const std::size_t end = text.find_first_of("ABCDEFGHJKSTfhlmnsu", i + 2);
        if (end == std::string::npos) break;
        if (text[end] == 'm') applySgr(text.substr(i + 2, end - i - 2), state);
        i = end + 1;
        continue;
      }
      const auto lead = static_cast<unsigned char>(text[i]);
      // The lead byte tells the length of the UTF-8 character: "═" starts with 0xE2 and takes 3
      // bytes, "à" starts with 0xC3 and takes 2.
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      Cell cell = state;
      cell.character = text.substr(i, length);
      cells.push_back(cell);
      i += length;
    }
  }
  return cells;
}

// A small archive of our own: the descriptor holds the name padded with
// blanks, as a creation writes it.
void writeArchive(const ScratchDirectory& scratch) {
  scratch.writeFile("DESCRIVE.MRF", "PROVA   \r\n 1 \r\n\r\nConfiguraPIC\r\n");
  scratch.writeFile("PROVA.MRF", storedRecord("UNA NOTA DI PROVA"));
}

TEST(ShellEndToEnd, CreditsMainMenuAndGoodbye) {
  ScratchDirectory scratch;
  writeArchive(scratch);
  Tmux term(scratch.path());

  ASSERT_TRUE(term.waitFor("Ortavi Sistemi Informatici")) << term.dump();
  term.press("Space");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  ASSERT_TRUE(term.waitFor("Immette i nuovi records nell'archivio")) << term.dump();

  // Each expected row adds up to the full 80 columns, here 34 + 5 + 41, so stray characters on
  // either side fail as well.
  EXPECT_EQ(term.row(3), blanks(34) + "PROVA" + blanks(41)) << term.dump();
  EXPECT_EQ(term.row(5), blanks(43) + "by Ortavi" + blanks(28)) << term.dump();
  EXPECT_EQ(term.row(9), blanks(27) + "╔" + repeat("═", 25) + "╗" + blanks(26)) << term.dump();
  EXPECT_EQ(term.row(10), blanks(27) + "║       Inserimento       ║" + blanks(26)) << term.dump();
  EXPECT_EQ(term.row(17), blanks(27) + "║     Fine Programma      ║" + blanks(26)) << term.dump();
  EXPECT_EQ(term.row(18), blanks(27) + "╚" + repeat("═", 25) + "╝" + blanks(26)) << term.dump();
  // The shadow lies two columns to the right of the box: the box fills columns 28 to 54, the
  // shadow 30 to 55.
  EXPECT_EQ(term.row(19), blanks(29) + repeat("▄", 26) + blanks(25)) << term.dump();
  EXPECT_EQ(term.row(22), blanks(21) + "Immette i nuovi records nell'archivio" + blanks(22))
      << term.dump();

  // The highlighted first entry is black on grey like the help line, unlike
  // the entries below it; the shadow is not the grey of the screen.
  const std::vector<std::string> coloured = term.screenWithColours();
  // Row and column count from 1. An ASSERT cannot be used in a lambda that returns a value, so a
  // short row is reported by EXPECT and answered with a default cell instead of a read past the
  // end.
  const auto cell = [&](int row, int column) {
    const std::vector<Cell> cells = cellsOf(coloured, row);
    EXPECT_GE(cells.size(), static_cast<std::size_t>(column)) << "row " << row;
    return cells.size() >= static_cast<std::size_t>(column) ? cells[column - 1] : Cell{};
  };
  EXPECT_TRUE(cell(10, 29).sameColours(cell(22, 1))) << term.dump();
  EXPECT_FALSE(cell(10, 29).sameColours(cell(11, 29))) << term.dump();
  // Columns 29 and 53 are the first and last inside the frame, so this compares the second entry's
  // start with the last entry's end.
  EXPECT_TRUE(cell(11, 29).sameColours(cell(17, 53))) << term.dump();
  EXPECT_FALSE(cell(9, 28).sameColours(cell(1, 1))) << term.dump();
  EXPECT_FALSE(cell(19, 30).sameColours(cell(1, 1))) << term.dump();

  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Confermo")) << term.dump();
  ASSERT_TRUE(term.waitFor("Ritorna al Menu SENZA abbandonare il programma")) << term.dump();
  // The help line seen before shows that the dialog starts on the entry that returns to the menu.
  // The letter moves to the other one, and the new help line proves it before Enter accepts.
  term.type("C");
  ASSERT_TRUE(term.waitFor("E' confermata l'intenzione di abbandonare il programma"))
      << term.dump();
  term.press("Enter");

  // The exit status is an optional, and one without a value does not equal 0, so a program that
  // never reports its end fails here too.
  EXPECT_EQ(term.waitForExit(), 0) << term.dump();
  // The goodbye line stays in the terminal, and nothing of the menu does.
  EXPECT_TRUE(term.waitFor("Grazie ed arrivederci")) << term.dump();
  EXPECT_TRUE(term.waitForAbsence("by Ortavi")) << term.dump();
}

TEST(ShellEndToEnd, HelpPagesAndBackToTheMenu) {
  ScratchDirectory scratch;
  writeArchive(scratch);
  Tmux term(scratch.path());

  ASSERT_TRUE(term.waitFor("Ortavi Sistemi Informatici")) << term.dump();
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  term.type("h");
  ASSERT_TRUE(term.waitFor("Help in linea")) << term.dump();
  term.press("Enter");

  ASSERT_TRUE(term.waitFor("sul archivio in prova.")) << term.dump();
  EXPECT_EQ(term.row(1), blanks(34) + "Morfeta" + blanks(39)) << term.dump();
  EXPECT_TRUE(term.row(3).starts_with(" Morfeta \u00E8 un archivio sui generis")) << term.dump();
  term.press("Down");  // a cursor key leaves one page only
  ASSERT_TRUE(term.waitFor("nella stessa path due archivi dello stesso tipo.")) << term.dump();
  EXPECT_TRUE(term.row(2).starts_with("  La ricerca pu\u00F2 essere fatta")) << term.dump();
  term.press("Escape");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();

  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Confermo")) << term.dump();
  // Down reaches the confirming entry that the test above selects by its letter.
  term.press("Down");
  term.press("Enter");
  EXPECT_EQ(term.waitForExit(), 0) << term.dump();
  EXPECT_TRUE(term.waitFor("Grazie ed arrivederci")) << term.dump();
}

TEST(ShellEndToEnd, FatalFailureReportStaysReadable) {
  ScratchDirectory scratch;
  // A descriptor that ends before its four items.
  scratch.writeFile("DESCRIVE.MRF", "PROVA\r\n 1 \r\n");
  Tmux term(scratch.path());
  ASSERT_TRUE(term.waitFor("Ortavi Sistemi Informatici")) << term.dump();
  term.press("Space");

  const std::optional<int> status = term.waitForExit();
  // The value must be there before it is read below, and "not 0" alone would also hold for an
  // empty optional.
  ASSERT_TRUE(status.has_value()) << term.dump();
  EXPECT_NE(*status, 0);
  ASSERT_TRUE(term.waitFor("Input oltre la fine del file nel modulo MORFETA  all'indirizzo "))
      << term.dump();
  const std::vector<std::string> rows = term.screen();
  const auto report = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
    return row.starts_with("Input oltre la fine del file");
  });
  // The next check reads the row above the report, which does not exist if the report is on the
  // first row.
  ASSERT_NE(report, rows.begin());
  EXPECT_TRUE((report - 1)->starts_with(" 62 " + blanks(10) + " 0 ")) << term.dump();
}

struct BinaryRun {
  // Stays -1 when the binary is not named in the environment, when the pipe cannot be opened or
  // when the command does not exit normally.
  int status = -1;
  std::string output;
};

// Runs the binary outside any terminal, its standard output captured and
// its standard error thrown away or joined to it.
BinaryRun runBinary(const std::string& arguments, bool joinErrors) {
  const char* binary = std::getenv("MORFETA_BINARY");
  if (binary == nullptr) return {};
  // The quotes keep a path with blanks in one piece, while the arguments are left for the shell to
  // split. Input from /dev/null keeps the binary from waiting on the tests' own input.
  const std::string command = "'" + std::string(binary) + "' " + arguments +
                              (joinErrors ? " 2>&1" : " 2>/dev/null") + " </dev/null";
  BinaryRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  // Long lines arrive in pieces of up to 255 characters and are joined again. Reading goes on to
  // the end before pclose, which waits for the command.
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = ::pclose(pipe);
  // pclose returns a wait status, not the exit code: on Linux an exit with 2 comes back as 512 and
  // has to be unpacked.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ShellEndToEnd, ArgumentsAreAnsweredWithoutStarting) {
  // Checked first, so that a missing variable is reported as such and not as a wrong status of -1.
  ASSERT_NE(std::getenv("MORFETA_BINARY"), nullptr);
  const BinaryRun version = runBinary("--version", false);
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("morfeta ")) << version.output;
  EXPECT_NE(version.output.find("The Morfeta authors\nLicenza MIT"), std::string::npos)
      << version.output;

  const BinaryRun help = runBinary("--help", false);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Uso: morfeta")) << help.output;

  // An unknown option: the problem and where to read more on the standard
  // error, nothing on the output.
  EXPECT_EQ(runBinary("--prova", false).output, "");
  // A second run, because the first threw the standard error away; with both joined, the exact
  // text shows that nothing else is written.
  const BinaryRun wrong = runBinary("--prova", true);
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.output, "morfeta: argomento non previsto: --prova\nProva 'morfeta --help'.\n");
}

TEST(ShellEndToEnd, DirectoryArgumentOpensThatArchive) {
  // The program starts in one directory and gets the other as its argument, so a title of
  // "ALTROVE" can only come from the argument.
  ScratchDirectory elsewhere;
  ScratchDirectory archive;
  archive.writeFile("DESCRIVE.MRF", "ALTROVE\r\n 0 \r\n\r\nConfiguraPIC\r\n");
  Tmux::Options options;
  options.arguments = {archive.path().string()};
  Tmux term(elsewhere.path(), options);
  ASSERT_TRUE(term.waitFor("Ortavi Sistemi Informatici")) << term.dump();
  term.press("Space");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  // The title starts at column 35 as "PROVA" does. Only blanks are expected before it, so the byte
  // offset 34 is also the column offset.
  EXPECT_EQ(term.row(3).substr(34, 7), "ALTROVE") << term.dump();
  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Confermo")) << term.dump();
  term.press("Down");
  term.press("Enter");
  EXPECT_EQ(term.waitForExit(), 0) << term.dump();
  // The starting directory must not have gained a descriptor of its own.
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "DESCRIVE.MRF"));
}

}  // namespace
}  // namespace morfeta::testing
