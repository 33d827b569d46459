// The pages that write, with --allow-write: the insertion's and the
// update's rules, the token and the origin of a write, and the lock.
#include <gtest/gtest.h>

#include <string>

#include "archive/ArchiveLock.h"
#include "base/Failure.h"
#include "cli/CommandRun.h"
#include "support/ArchiveFiles.h"
#include "support/FailureOf.h"
#include "support/ScratchDirectory.h"
#include "web/HtmlText.h"
#include "web/WebRequests.h"

namespace morfeta::testing {
namespace {

// Each test gets its own archive of two records, UNO and DUE. records() returns the data file's
// raw bytes, so a test sees what was stored and not what a page shows of it.
class WritePages : public ::testing::Test {
 protected:
  WritePages() { writeArchive(scratch_, {"UNO", "DUE"}); }
  WebSettings writable() const {
    WebSettings settings = localSettings(scratch_.path());
    settings.allowWrite = true;
    return settings;
  }
  std::string records() const { return scratch_.readFile("PROVA.MRF"); }
  // The token of the app's forms, as its insertion page carries it.
  static std::string tokenOf(WebApp& app) {
    // Takes the 64 characters behind the field's opening quote. A page without the field gives an
    // empty string, which a check of the size catches before the token is used.
    const std::string page = get(app, "/inserisci").body;
    const std::string mark = "name=\"token\" value=\"";
    const auto at = page.find(mark);
    return at == std::string::npos ? "" : page.substr(at + mark.size(), 64);
  }

  ScratchDirectory scratch_;
};

TEST_F(WritePages, ReadOnlyUnlessAsked) {
  WebApp app(localSettings(scratch_.path()));
  EXPECT_EQ(get(app, "/inserisci").status, 403);
  EXPECT_EQ(post(app, "/inserisci", "nota=TRE").status, 403);
  EXPECT_EQ(post(app, "/nota/1", "nota=TRE").status, 403);
  EXPECT_EQ(get(app, "/nota/1").body.find("<form class=\"nota\""), std::string::npos);
  // A 403 alone would not show that nothing was stored, so the file is compared as well.
  EXPECT_EQ(records(), storedRecords({"UNO", "DUE"}));
}

TEST_F(WritePages, AnInsertionStoresAsTheInsertionStores) {
  WebApp app(writable());
  const std::string token = tokenOf(app);
  ASSERT_EQ(token.size(), 64u);
  // In the form the plus stands for a blank and %C3%A0 for an accented a in UTF-8. It is stored as
  // the single byte 0x85, while the plain letters become capitals.
  const httplib::Response done = post(app, "/inserisci", "token=" + token + "&nota=tre+citt%C3%A0");
  EXPECT_EQ(done.status, 303);
  EXPECT_EQ(done.get_header_value("Location"), "/nota/3");
  // A long note goes into two records, the first ending with the mark.
  const std::string longNote(100, 'a');
  // The 100 letters split as 71 and 29: record 4 holds 71 and the mark, 72 characters in all, and
  // record 5 the rest. The answer leads to the second of the two.
  EXPECT_EQ(
      post(app, "/inserisci", "token=" + token + "&nota=" + longNote).get_header_value("Location"),
      "/nota/5");
  EXPECT_EQ(records(), storedRecords({"UNO", "DUE", "TRE CITT\x85", std::string(71, 'A') + "@",
                                      std::string(29, 'A')}));
  // The descriptor has to follow the data file: two records at the start, one from the short note
  // and two from the long one.
  EXPECT_EQ(scratch_.readFile("DESCRIVE.MRF"), descriptorText(5));
  // Asked for by its second record, the note still comes back whole, the 100 letters joined
  // without the mark.
  EXPECT_NE(get(app, "/api/nota/5").body.find(std::string(100, 'A')), std::string::npos);
  // Journalled as every change is.
  const CommandRun history = runMorfeta({scratch_.path().string(), "--history"});
  EXPECT_EQ(history.status, 0) << history.err;
  EXPECT_NE(history.out.find("TRE CITT"), std::string::npos) << history.out;
}

TEST_F(WritePages, RefusedNotesWithTheirColumnAndNothingWritten) {
  WebApp app(writable());
  const std::string token = tokenOf(app);
  struct RefusalCase {
    std::string form;
    std::string message;
  };
  // Columns count characters from 1, not bytes: the euro sign after ABC takes three bytes in UTF-8
  // but is column 4. %40 is the mark itself, here in column 72, where the insertion puts its own
  // when it splits a note. Three pluses decode to blanks only, which counts as an empty note.
  for (const RefusalCase& c : {RefusalCase{"nota=ABC%E2%82%ACD", "colonna 4: "},
                               RefusalCase{"nota=AB%01", "colonna 3: carattere di controllo"},
                               RefusalCase{"nota=" + std::string(144, 'X'), "colonna 144: "},
                               RefusalCase{"nota=" + std::string(71, 'X') + "%40", "colonna 72: "},
                               RefusalCase{"nota=+++", "nota vuota"}}) {
    const httplib::Response refused = post(app, "/inserisci", "token=" + token + "&" + c.form);
    EXPECT_EQ(refused.status, 400) << c.form;
    // The message is escaped as HTML before the search, since the page is searched as raw markup.
    EXPECT_NE(refused.body.find("<p class=\"rifiuto\">" + htmlText(c.message)), std::string::npos)
        << refused.body;
  }
  EXPECT_EQ(records(), storedRecords({"UNO", "DUE"}));
  EXPECT_EQ(scratch_.readFile("DESCRIVE.MRF"), descriptorText(2));
}

TEST_F(WritePages, AnUpdateReplacesTheNoteByTheUpdatesRules) {
  WebApp app(writable());
  const std::string token = tokenOf(app);
  const httplib::Response page = get(app, "/nota/2");
  EXPECT_NE(page.body.find("<form class=\"nota\" method=\"post\" action=\"/nota/2\">"),
            std::string::npos);
  EXPECT_NE(page.body.find("value=\"DUE\""), std::string::npos);
  const httplib::Response done = post(app, "/nota/2", "token=" + token + "&nota=nuova");
  EXPECT_EQ(done.status, 303);
  EXPECT_EQ(done.get_header_value("Location"), "/nota/2");
  // Replaced as the update replaces: blanked, then appended after a blank.
  EXPECT_EQ(records(), storedRecords({"UNO", " NUOVA"}));
  // An empty text is accepted here and blanks the record, while the insertion refuses a note of
  // blanks. The record keeps its place, so NUOVA is still the second.
  EXPECT_EQ(post(app, "/nota/1", "token=" + token + "&nota=").status, 303);
  EXPECT_EQ(records(), storedRecords({"", " NUOVA"}));
  // One note is a character longer than the 72 that a full record holds, the other has a character
  // refused at insertion too.
  for (const std::string& form : {"nota=" + std::string(73, 'X'), std::string("nota=A%E2%82%AC")}) {
    const httplib::Response refused = post(app, "/nota/2", "token=" + token + "&" + form);
    EXPECT_EQ(refused.status, 400) << form;
    EXPECT_NE(refused.body.find("colonna "), std::string::npos) << refused.body;
  }
  // The archive has two records, so there is no third to replace; the update answers 400 and does
  // not append one.
  EXPECT_EQ(post(app, "/nota/3", "token=" + token + "&nota=X").status, 400);
  EXPECT_EQ(records(), storedRecords({"", " NUOVA"}));
}

TEST_F(WritePages, AWriteFromAnotherSiteOrWithoutTheTokenIsRefused) {
  WebApp app(writable());
  const std::string token = tokenOf(app);
  using Headers = std::vector<std::pair<std::string, std::string>>;
  struct OriginCase {
    const char* name;
    std::string form;
    Headers headers;
    int status;
  };
  // The right token with a valid note, so that in the cases using it only the headers decide.
  const std::string good = "token=" + token + "&nota=X";
  // A null origin is refused alone but accepted when Sec-Fetch-Site says same-origin. The value
  // same-site is not enough, even with the right token.
  for (const OriginCase& c : {
           OriginCase{"no token", "nota=X", {{"Sec-Fetch-Site", "same-origin"}}, 403},
           OriginCase{"wrong token", "token=" + std::string(64, '0') + "&nota=X", {}, 403},
           OriginCase{"other origin", good, {{"Origin", "http://attacker.example"}}, 403},
           OriginCase{"cross site", good, {{"Sec-Fetch-Site", "cross-site"}}, 403},
           OriginCase{"same site", good, {{"Sec-Fetch-Site", "same-site"}}, 403},
           OriginCase{"null origin alone", good, {{"Origin", "null"}}, 403},
           OriginCase{"null origin, same origin",
                      good,
                      {{"Origin", "null"}, {"Sec-Fetch-Site", "same-origin"}},
                      303},
           OriginCase{"own origin", good, {{"Origin", "http://127.0.0.1:8080"}}, 303},
       }) {
    // The headers of a case replace the defaults of post() altogether, so a case with none sends
    // neither Origin nor Sec-Fetch-Site.
    EXPECT_EQ(post(app, "/inserisci", c.form, c.headers).status, c.status) << c.name;
  }
  // One X for each of the two cases answered 303, and none from those refused.
  EXPECT_EQ(records(), storedRecords({"UNO", "DUE", "X", "X"}));
}

// Checked from both sides: an archive already held makes the app's construction fail, and a
// running app keeps others out. The inner block ends the first lock's life before the second app
// needs the archive.
TEST_F(WritePages, TheArchiveIsHeldForAsLongAsTheServerRuns) {
  {
    ArchiveLock other;
    other.acquire(scratch_.path());
    EXPECT_EQ(failureOf([&] { WebApp refused(writable()); }), failures::kPermissionDenied);
  }
  WebApp app(writable());
  ArchiveLock other;
  EXPECT_EQ(failureOf([&] { other.acquire(scratch_.path()); }), failures::kPermissionDenied);
}

}  // namespace
}  // namespace morfeta::testing
