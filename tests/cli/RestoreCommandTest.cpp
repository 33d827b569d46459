// --export --all and --import --restore of the real binary: a backup that
// gives back the record file byte for byte from each format, and the
// inputs a restore refuses without creating anything.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cli/CommandRun.h"

namespace morfeta::testing {
namespace {

// 71 characters and the continuation mark.
std::string marked(std::string text) {
  text.resize(71, ' ');
  return text + "@";
}

// Records no insertion would write: every byte 0 to 255 in some note,
// small letters, blank records, continued notes (one with a blank second
// record, one whose first record has blanks before the mark), three marked
// records in a row, notes that begin like a formula, and a last record
// whose mark dangles.
std::vector<std::string> hostileRecords() {
  std::string everyByte;
  for (int code = 0; code < 256; ++code) everyByte += static_cast<char>(code);
  std::vector<std::string> records;
  for (std::size_t at = 0; at < everyByte.size(); at += 70)
    records.push_back(everyByte.substr(at, 70));
  records.insert(records.end(),
                 {"", "", marked("prima meta"), "seconda meta", marked("SOLA"), "", marked("UNO"),
                  marked("DUE"), marked("TRE"), "QUATTRO", "   blanks in front", "=SOMMA(A1)", "-1",
                  "@X", "0001\tTAB", std::string(72, '\xFF'), marked("PENDENTE")});
  return records;
}

class Restore : public ::testing::TestWithParam<std::string> {
 protected:
  // The archive of `directory` exported whole and restored into a new
  // directory; its record file and descriptor after the restore.
  void expectRestoredByteForByte(const std::string& directory, const std::string& records,
                                 const std::string& name, std::int64_t count) {
    const std::string format = GetParam();
    const CommandRun exported = runMorfeta({directory, "--export", "--all", "--format", format});
    ASSERT_EQ(exported.status, 0) << exported.err;
    ScratchDirectory fresh;
    const CommandRun restored = runMorfeta({"-C", fresh.path().string(), "--import", "-",
                                            "--format", format, "--restore", "--name", name},
                                           exported.out);
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.out.find("record da 0001 a " + fullNumber(count)), std::string::npos)
        << restored.out;
    EXPECT_EQ(fresh.readFile(name + ".MRF"), records);
    EXPECT_NE(fresh.readFile("DESCRIVE.MRF").find("\r\n " + std::to_string(count) + " \r\n"),
              std::string::npos);
  }
  static std::string fullNumber(std::int64_t number) {
    std::string digits = std::to_string(number);
    return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
  }
};

TEST_P(Restore, GivesBackTheTrialArchive) {
  ScratchDirectory copy;
  copyTrialArchive(copy.path());
  const std::string records = copy.readFile("RIVISTE.MRF");
  expectRestoredByteForByte(copy.path().string(), records, "RIVISTE",
                            static_cast<std::int64_t>(records.size() / 74));
}

TEST_P(Restore, GivesBackAHostileArchive) {
  ScratchDirectory scratch;
  const std::vector<std::string> records = hostileRecords();
  writeArchive(scratch, records);
  expectRestoredByteForByte(scratch.path().string(), storedRecords(records), "PROVA",
                            static_cast<std::int64_t>(records.size()));
}

// Archives of random records, with the shapes that make a restore hard
// drawn often: marks in column 72 (chains of them), blank records, blanks
// before a mark, any byte at all.
TEST_P(Restore, GivesBackRandomArchives) {
  std::mt19937 random(20261225);
  const auto chance = [&](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
  };
  for (int archive = 0; archive < 8; ++archive) {
    std::vector<std::string> records(40);
    for (std::string& record : records) {
      if (chance(20)) continue;
      const int length = std::uniform_int_distribution<int>(0, 72)(random);
      for (int k = 0; k < length; ++k) {
        record += chance(70)
                      ? static_cast<char>('A' + k % 26)
                      : static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
      }
      if (chance(35)) record = marked(record.substr(0, chance(50) ? 71 : 10));
    }
    ScratchDirectory scratch;
    writeArchive(scratch, records);
    SCOPED_TRACE("archive " + std::to_string(archive));
    expectRestoredByteForByte(scratch.path().string(), storedRecords(records), "PROVA",
                              static_cast<std::int64_t>(records.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Restore, ::testing::Values("text", "csv", "json"),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return param.param;
                         });

TEST(ExportAll, WritesABlankAsAnEmptyTextAndNulAsItsSymbol) {
  ScratchDirectory scratch;
  writeArchive(scratch, {std::string("A\0B", 3), "", marked("C"), ""});
  EXPECT_EQ(runMorfeta({scratch.path().string(), "--export", "--all"}).out,
            "0001\tA\xE2\x90\x80"
            "B\n0002\t\n0004\tC\n");
}

struct RestoreRefusal {
  std::string name;
  std::string input;  // text format
  std::string message;
};
void PrintTo(const RestoreRefusal& row, std::ostream* out) { *out << row.name; }

class RestoreRefused : public ::testing::TestWithParam<RestoreRefusal> {};

TEST_P(RestoreRefused, CreatesNothing) {
  const RestoreRefusal& row = GetParam();
  ScratchDirectory fresh;
  const CommandRun run = runMorfeta(
      {fresh.path().string(), "--import", "-", "--restore", "--name", "PROVA"}, row.input);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(fresh.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRefused,
    ::testing::Values(RestoreRefusal{"NoNumber", "0001\tA\nB\n", "riga 2: nota senza numero"},
                      RestoreRefusal{"Gap", "0001\tA\n0004\tB\n", "riga 2: nota 4 dopo la 1"},
                      RestoreRefusal{"BackwardsNumber", "0002\tA\n0001\tB\n",
                                     "riga 2: nota 1 dopo la 2"},
                      RestoreRefusal{"TooLongForOneRecord", "0001\t" + std::string(73, 'X') + "\n",
                                     "riga 1, colonna 78: nota di 73 caratteri in un record"},
                      RestoreRefusal{"MarkThatWouldJoin", "0001\t" + marked("A") + "\n0002\tB\n",
                                     "riga 1, colonna 77"},
                      RestoreRefusal{"RawControlCharacter",
                                     "0001\tA\x01"
                                     "B\n",
                                     "riga 1, colonna 7: carattere di controllo"}),
    [](const ::testing::TestParamInfo<RestoreRefusal>& param) { return param.param.name; });

TEST(Restore, RefusesADirectoryThatHoldsAnArchive) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO"});
  const CommandRun run = runMorfeta(
      {scratch.path().string(), "--import", "-", "--restore", "--name", "PROVA"}, "0001\tDUE\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("c'è già un archivio"), std::string::npos) << run.err;
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecords({"UNO"}));
}

}  // namespace
}  // namespace morfeta::testing
