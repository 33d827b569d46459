// The trial archive shipped in examples/ answers the searches the help page
// suggests with a sensible handful of notes, and holds the particular notes a
// new user should meet: misspellings, continued notes, accented letters and a
// blanked note.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/OpenArchive.h"
#include "screens/SearchRun.h"
#include "search/QueryParser.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

const std::filesystem::path kTrialDirectory = MORFETA_TRIAL_DIR;

class TrialArchiveTest : public testing::SessionFixture {
 protected:
  TrialArchiveTest() {
    for (const char* name : {"DESCRIVE.MRF", "RIVISTE.MRF"}) {
      std::filesystem::copy_file(kTrialDirectory / name, scratch.path() / name);
    }
    openArchive(session.archive);
    keys.idleUntilWait();
  }

  // Runs one expression as the search screen does and gives the numbers
  // the found notes were listed under.
  std::vector<std::string> search(const std::string& expression) {
    session.results.resetRunningCount();
    runSearch(session, parseQuery(expression));
    std::vector<std::string> numbers;
    for (std::int64_t i = 1; i <= session.results.browsingCount(); ++i) {
      numbers.push_back(session.results.entryAt(i).substr(0, 4));
    }
    return numbers;
  }

  std::int64_t count(const std::string& expression) {
    return static_cast<std::int64_t>(search(expression).size());
  }
};

TEST_F(TrialArchiveTest, DescriptorNamesThreeHundredNotesInTheCurrentDirectory) {
  EXPECT_EQ(session.archive.descriptor.name, "RIVISTE");
  EXPECT_EQ(session.archive.descriptor.noteCount, 300);
  EXPECT_EQ(session.archive.descriptor.path, "");
  EXPECT_EQ(session.archive.descriptor.configurationMarker, "ConfiguraPIC");
  EXPECT_EQ(std::filesystem::file_size(scratch.path() / "RIVISTE.MRF"), 300u * 74u);
}

TEST_F(TrialArchiveTest, EveryRecordIsSeventyTwoCharactersInCapitalsThenCrLf) {
  const std::string bytes = recordBytes();
  for (std::size_t record = 0; record < 300; ++record) {
    const std::string text = bytes.substr(record * 74, 72);
    SCOPED_TRACE("record " + std::to_string(record + 1) + ": " + text);
    EXPECT_EQ(bytes.substr(record * 74 + 72, 2), "\r\n");
    for (const char c : text) {
      const auto code = static_cast<unsigned char>(c);
      EXPECT_TRUE(code >= 32 && code != 127) << "control code " << int(code);
      EXPECT_FALSE(c >= 'a' && c <= 'z');
      EXPECT_EQ(std::string(",:\"").find(c), std::string::npos);
    }
  }
}

TEST_F(TrialArchiveTest, HelpPageExamplesFindAHandfulEach) {
  EXPECT_EQ(search("OLIVETTI-AND-80386"),
            (std::vector<std::string>{"0002", "0031", "0051", "0091", "0111", "0176", "0178"}));
  EXPECT_EQ(count("PORTATIL-OR-TRASPORTABIL"), 14);
  // Within those, the portables of any other make: entry numbers of the
  // previous result, each in front of the note's own number.
  EXPECT_EQ(search("#NOT-OLIVETTI"),
            (std::vector<std::string>{"0002", "0004", "0005", "0006", "0007", "0008", "0010",
                                      "0011", "0012", "0014"}));
  EXPECT_EQ(session.results.entryAt(1).substr(0, 10), "0002 0010 ");
  EXPECT_EQ(search("PROGRAMMAZIONE ASSISTITA"),
            (std::vector<std::string>{"0008", "0047", "0133", "0214"}));
}

TEST_F(TrialArchiveTest, AlmostFindsMisspellingsThatThePlainTermMisses) {
  struct Case {
    const char* term;
    std::int64_t plain;
    std::int64_t almost;
  };
  for (const Case& c :
       {Case{"DIGITALIZZATORE", 2, 5}, Case{"CRITTOGRAFIA", 3, 5}, Case{"INTERFACCIA", 7, 9}}) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(count(c.term), c.plain);
    EXPECT_EQ(count(std::string("ALM-") + c.term), c.almost);
  }
  EXPECT_EQ(search("ALM-CRITTOGRAFIA"),
            (std::vector<std::string>{"0015", "0079", "0121", "0221", "0255"}));
}

TEST_F(TrialArchiveTest, ContinuedNotesAreFoundOnceUnderTheirSecondRecord) {
  // Four notes of two records: 296 notes in 300 records.
  EXPECT_EQ(count(" "), 296);
  EXPECT_EQ(search("SEGUE CONFRONTO"), std::vector<std::string>{"0176"});
  const std::string& entry = session.results.entryAt(1);
  ASSERT_EQ(entry.size(), 5u + 2 * 74);
  EXPECT_EQ(entry.substr(5, 13), "OLIVETTI M380");
  EXPECT_EQ(entry[5 + 71], '@');
  // The second record alone is never a note of its own.
  EXPECT_EQ(search("ESPANSIONE CONSIGLIATE"), std::vector<std::string>{"0176"});
}

TEST_F(TrialArchiveTest, AccentedLettersAreStoredAsCodePage437) {
  EXPECT_EQ(search("NOVIT\x85"), (std::vector<std::string>{"0071", "0194"}));
  EXPECT_EQ(count("COMPATIBILIT\x85"), 3);
  EXPECT_EQ(count("PI\x97"), 3);
}

TEST_F(TrialArchiveTest, TheBlankedNoteIsFoundOnlyByNegation) {
  const std::string blank(72, ' ');
  EXPECT_EQ(recordBytes().substr(140 * 74, 74), blank + "\r\n");
  const auto withoutA = search("NOT-A");
  EXPECT_NE(std::find(withoutA.begin(), withoutA.end(), "0141"), withoutA.end());
  const auto withA = search("A");
  EXPECT_EQ(std::find(withA.begin(), withA.end(), "0141"), withA.end());
}

}  // namespace
}  // namespace morfeta
