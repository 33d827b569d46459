// Files made to attack the terminal: escape sequences in the descriptor,
// in the notes and in the input of an import. Whatever each command prints,
// on either stream, holds no control code but TAB and LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandRun.h"

namespace morfeta::testing {
namespace {

// The control codes a terminal would obey: C0 but TAB and LF, DEL, and C1
// as UTF-8 writes it. CSV ends its lines in CR LF.
std::string rawControls(const std::string& text, bool csvLines = false) {
  std::string found;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const bool c1 = byte == 0xC2 && at + 1 < text.size() &&
                    static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[at + 1]) <= 0x9F;
    const bool lineEnd = byte == '\n' || (csvLines && text.compare(at, 2, "\r\n") == 0);
    if ((byte < 32 && byte != '\t' && !lineEnd) || byte == 127 || c1) {
      found += "byte " + std::to_string(byte) + " at " + std::to_string(at) + "; ";
    }
  }
  return found;
}

const std::vector<std::vector<std::string>> kCommands = {
    {"--search", "X"},
    {"--search", "X", "--count"},
    {"--export"},
    {"--export", "--format", "csv"},
    {"--export", "--format", "json"},
    {"--import", "-"},
    {"--import", "-", "--name", "ALTRO"},
    {"--check"},
    {"--show", "1"},
    {"--show", "2"},
    {"--blank", "9"},
};

struct HostileArchive {
  std::string name;
  std::string descriptor;
  std::string records;
};

void PrintTo(const HostileArchive& c, std::ostream* os) { *os << c.name; }

class HostileFiles : public ::testing::TestWithParam<HostileArchive> {};

TEST_P(HostileFiles, NoControlCodeReachesTheTerminal) {
  const HostileArchive& c = GetParam();
  ScratchDirectory scratch;
  scratch.writeFile("DESCRIVE.MRF", c.descriptor);
  scratch.writeFile("PROVA.MRF", c.records);
  for (const std::vector<std::string>& command : kCommands) {
    std::vector<std::string> arguments{scratch.path().string()};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const CommandRun run = runMorfeta(arguments, "UNO\x1B]0;PWN\x07\nDUE\x7F\n");
    const bool csv = command.back() == "csv";
    EXPECT_EQ(rawControls(run.out, csv), "") << command.front() << ": " << run.out;
    EXPECT_EQ(rawControls(run.err), "") << command.front() << ": " << run.err;
  }
}

const std::string kEscapes = "\x1B]0;PWN\x07\x1B[2J";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFiles,
    ::testing::Values(HostileArchive{"EscapesInTheCount",
                                     "H\r\n " + kEscapes + " \r\n\r\nConfiguraPIC\r\n", ""},
                      HostileArchive{"DeleteInTheCount", "PROVA\r\n 1\x7F \r\n\r\nConfiguraPIC\r\n",
                                     storedRecord("X")},
                      HostileArchive{"EscapesInTheNotes", descriptorText(2),
                                     storedRecords({"X " + kEscapes, "X\x9B\x1B[31m"})}),
    [](const ::testing::TestParamInfo<HostileArchive>& param) { return param.param.name; });

}  // namespace
}  // namespace morfeta::testing
