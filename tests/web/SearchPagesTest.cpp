// The pages and the JSON answers of the web view, handed requests without a
// socket: the same counts, texts and refusals as the command line's search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandRun.h"
#include "cli/ExportFormats.h"
#include "support/ArchiveFiles.h"
#include "support/ScratchDirectory.h"
#include "web/WebRequests.h"

namespace morfeta::testing {
namespace {

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// The note objects of a JSON text, in order.
std::vector<std::string> objectsOf(const std::string& json) {
  std::vector<std::string> objects;
  for (auto at = json.find("{\"numero\""); at != std::string::npos;
       at = json.find("{\"numero\"", at + 1)) {
    objects.push_back(json.substr(at, json.find('}', at) - at + 1));
  }
  return objects;
}

struct ChainCase {
  std::string name;
  std::string query;
  int found;
};

class TrialArchivePages : public ::testing::TestWithParam<ChainCase> {};

// The help page's searches and a chain of "#", counted as the search screen
// counts them, on the page and in the JSON answer.
TEST_P(TrialArchivePages, CountAsTheSearchScreen) {
  const ChainCase& c = GetParam();
  WebApp app(localSettings(trialArchiveDirectory()));
  const httplib::Response page = get(app, "/?" + c.query);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Records trovati n. " + std::to_string(c.found) + "<"),
            std::string::npos);
  EXPECT_EQ(occurrences(page.body, "<li>"), static_cast<std::size_t>(c.found));
  const httplib::Response json = get(app, "/api/cerca?" + c.query);
  EXPECT_EQ(json.status, 200);
  EXPECT_TRUE(json.body.starts_with("{\"trovati\": " + std::to_string(c.found) + ", \"pagina\": 1"))
      << json.body;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrialArchivePages,
    ::testing::Values(ChainCase{"And", "q=OLIVETTI-AND-80386", 7},
                      ChainCase{"Or", "q=PORTATIL-OR-TRASPORTABIL", 14},
                      ChainCase{"WithinPrevious", "q=PORTATIL-OR-TRASPORTABIL&q=%23NOT-OLIVETTI",
                                10},
                      ChainCase{"Almost", "q=ALM-CRITTOGRAFIA", 5},
                      ChainCase{"LowerCase", "q=olivetti-and-80386", 7},
                      ChainCase{"ChainOfThree", "q=OLIVETTI&q=%2380386&q=%23NOT-M380", 2},
                      ChainCase{"HashBeforeAnySearch", "q=%23OLIVETTI", 0}),
    [](const ::testing::TestParamInfo<ChainCase>& param) { return param.param.name; });

TEST(SearchPages, JsonNotesAreTheObjectsTheExportWrites) {
  WebApp app(localSettings(trialArchiveDirectory()));
  const CommandRun exported =
      runMorfeta({trialArchiveDirectory().string(), "--export", "--format", "json"});
  ASSERT_EQ(exported.status, 0);
  for (const char* target : {"/api/nota/176", "/api/cerca?q=OLIVETTI-AND-80386"}) {
    const httplib::Response json = get(app, target);
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.get_header_value("Content-Type"), "application/json");
    // Note 176 is continued: one object, the two records joined.
    const std::string object = "{\"numero\": 176, \"nota\": \"OLIVETTI M380 80386 GUIDA";
    EXPECT_NE(json.body.find(object), std::string::npos) << target;
    const auto start = exported.out.find(object);
    ASSERT_NE(start, std::string::npos);
    const std::string whole = exported.out.substr(start, exported.out.find('}', start) - start + 1);
    EXPECT_NE(json.body.find(whole), std::string::npos) << target;
  }
}

TEST(SearchPages, PagesOfAHundredWithLinksAndRanges) {
  ScratchDirectory scratch;
  writeArchive(scratch, numberedNotes(250));
  WebApp app(localSettings(scratch.path()));
  const httplib::Response first = get(app, "/?q=NOTA");
  EXPECT_EQ(occurrences(first.body, "<li>"), 100u);
  EXPECT_NE(first.body.find("<span>1–100 di 250</span>"), std::string::npos);
  EXPECT_NE(first.body.find("rel=\"next\" href=\"/?q=NOTA&amp;pagina=2\""), std::string::npos);
  EXPECT_EQ(first.body.find("rel=\"prev\""), std::string::npos);
  const httplib::Response last = get(app, "/?q=NOTA&pagina=3");
  EXPECT_EQ(occurrences(last.body, "<li>"), 50u);
  EXPECT_NE(last.body.find("<span>201–250 di 250</span>"), std::string::npos);
  EXPECT_NE(last.body.find("rel=\"prev\" href=\"/?q=NOTA&amp;pagina=2\""), std::string::npos);
  EXPECT_EQ(last.body.find("rel=\"next\""), std::string::npos);
  EXPECT_NE(last.body.find(">0201</a> <span class=\"testo\">NOTA 201<"), std::string::npos);
  const httplib::Response json = get(app, "/api/cerca?q=NOTA&pagina=3");
  EXPECT_EQ(occurrences(json.body, "\"numero\""), 50u);
  EXPECT_TRUE(
      json.body.starts_with("{\"trovati\": 250, \"pagina\": 3, \"note\": [{\"numero\": 201,"))
      << json.body.substr(0, 80);
  // Past the last page: the count, and no notes.
  EXPECT_EQ(get(app, "/api/cerca?q=NOTA&pagina=9").body,
            "{\"trovati\": 250, \"pagina\": 9, \"note\": []}\n");
}

// A page is read from the blocks of records that hold its notes, the
// second from the tally the first one left; a note continued across a
// block's edge (record 65536 is the last of a block) is found whole, once.
TEST(SearchPages, PagesFarIntoALargeArchiveAreTheSearchsOwn) {
  ScratchDirectory scratch;
  std::vector<std::string> notes(140000, "NOTA");
  std::string first = "ZETA PRIMA";
  first.resize(71, ' ');
  notes[65535] = first + "@";  // record 65536 continued into 65537
  notes[65536] = "ZETA SECONDA";
  notes[65537] = "ZETA TERZA";
  for (std::size_t k = 100000; k < 100150; ++k) notes[k] = "ZETA " + std::to_string(k + 1);
  writeArchive(scratch, notes);
  WebApp app(localSettings(scratch.path()));
  const CommandRun all =
      runMorfeta({scratch.path().string(), "--search", "ZETA", "--format", "json"});
  ASSERT_EQ(all.status, 0) << all.err;
  std::vector<std::string> shown;
  for (const char* page : {"1", "2"}) {
    const httplib::Response json = get(app, std::string("/api/cerca?q=ZETA&pagina=") + page);
    EXPECT_TRUE(json.body.starts_with("{\"trovati\": 152,")) << json.body.substr(0, 40);
    for (std::string& object : objectsOf(json.body)) shown.push_back(std::move(object));
  }
  // The two pages hold what the search lists, in its order, the note
  // continued across the edge whole under its last record.
  EXPECT_EQ(shown, objectsOf(all.out));
  EXPECT_EQ(shown.size(), 152u);
  EXPECT_EQ(shown.front(),
            "{\"numero\": 65537, \"nota\": \"" + first.substr(0, 71) + "ZETA SECONDA\"}");
}

TEST(SearchPages, RefusalsInTheCommandLinesWordsWithStatus400) {
  WebApp app(localSettings(trialArchiveDirectory()));
  // "€" has no code in code page 437; "à" has.
  const httplib::Response page = get(app, "/?q=CITT%C3%A0-OR-%E2%82%AC");
  EXPECT_EQ(page.status, 400);
  EXPECT_NE(page.body.find("CITTà-OR-€: colonna 10: carattere senza codice nella code page 437"),
            std::string::npos);
  // The field keeps what was typed.
  EXPECT_NE(page.body.find("value=\"CITTà-OR-€\""), std::string::npos);
  const httplib::Response json = get(app, "/api/cerca?q=%E2%82%AC");
  EXPECT_EQ(json.status, 400);
  EXPECT_EQ(json.body,
            "{\"errore\": \"€: colonna 1: carattere senza codice nella code page 437\"}\n");
  for (const char* target : {"/?q=A&pagina=0", "/?q=A&pagina=due", "/api/cerca", "/api/cerca?q="}) {
    EXPECT_EQ(get(app, target).status, 400) << target;
  }
  // An expression as long as an address may be is searched without harm.
  const httplib::Response longest = get(app, "/api/cerca?q=" + std::string(8000, 'A'));
  EXPECT_EQ(longest.status, 200);
}

TEST(SearchPages, NoteTextsAreEscapedAndTheFieldKeepsTheChain) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"<SCRIPT>ALERT(1)</SCRIPT> \"X\" & 'Y'", "ALTRA"});
  WebApp app(localSettings(scratch.path()));
  const httplib::Response page = get(app, "/?q=SCRIPT&q=%23%22X%22-OR-%22%3E%3Cb%3E");
  EXPECT_EQ(page.body.find("<SCRIPT>"), std::string::npos);
  EXPECT_EQ(page.body.find("<b>"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;SCRIPT&gt;ALERT(1)&lt;/SCRIPT&gt; &quot;X&quot; &amp; &#39;Y&#39;"),
            std::string::npos);
  EXPECT_NE(page.body.find("<input type=\"hidden\" name=\"q\" value=\"SCRIPT\">"),
            std::string::npos);
  EXPECT_NE(page.body.find("value=\"#&quot;X&quot;-OR-&quot;&gt;&lt;b&gt;\""), std::string::npos);
}

TEST(SearchPages, ANewSearchAfterAChainKeepsOnlyItselfInTheAddress) {
  WebApp app(localSettings(trialArchiveDirectory()));
  const httplib::Response moved = get(app, "/?q=OLIVETTI&q=%23NOT-M380&q=PORTATIL&q=%23NOT-IBM");
  EXPECT_EQ(moved.status, 303);
  EXPECT_EQ(moved.get_header_value("Location"), "/?q=PORTATIL&q=%23NOT-IBM");
}

TEST(SearchPages, NotesByNumberAndTheListingsBounds) {
  ScratchDirectory scratch;
  std::string first = "PRIMO";
  first.resize(71, ' ');
  writeArchive(scratch, {first + "@", "SECONDO", "TERZO"});
  WebApp app(localSettings(scratch.path()));
  // Either record of a continued note shows the note, under its last record.
  for (const char* target : {"/api/nota/1", "/api/nota/2"}) {
    EXPECT_EQ(get(app, target).body,
              "{\"numero\": 2, \"nota\": \"" + first.substr(0, 71) + "SECONDO\"}\n");
  }
  EXPECT_NE(get(app, "/nota/3").body.find("<span class=\"testo\">TERZO</span>"), std::string::npos);
  for (const char* target : {"/api/nota/4", "/api/nota/0", "/nota/x", "/nota/4"}) {
    EXPECT_EQ(get(app, target).status, 404) << target;
  }
  // The listing gives records one by one; its bounds default to 1 and the
  // count, and a first above the last or past the count is refused.
  EXPECT_EQ(get(app, "/api/note").body,
            "{\"da\": 1, \"a\": 3, \"pagina\": 1, \"note\": [{\"numero\": 1, \"nota\": \"" + first +
                "@\"}, {\"numero\": 2, \"nota\": \"SECONDO\"}, {\"numero\": 3, \"nota\": "
                "\"TERZO\"}]}\n");
  EXPECT_EQ(
      get(app, "/api/note?da=3&a=3").body,
      "{\"da\": 3, \"a\": 3, \"pagina\": 1, \"note\": [{\"numero\": 3, \"nota\": \"TERZO\"}]}\n");
  for (const char* target :
       {"/api/note?da=0", "/api/note?da=4", "/api/note?da=3&a=2", "/api/note?a=4", "/note?da=-1"}) {
    EXPECT_EQ(get(app, target).status, 400) << target;
  }
  EXPECT_NE(get(app, "/archivio").body.find("<dt>Note</dt><dd>3</dd>"), std::string::npos);
}

TEST(SearchPages, ANoteChangedInPlaceIsFoundAtOnce) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO", "DUE"});
  WebApp app(localSettings(scratch.path()));
  EXPECT_TRUE(get(app, "/api/cerca?q=TRE").body.starts_with("{\"trovati\": 0,"));
  // The same count and the same size, at once: as a change by number.
  const CommandRun set = runMorfeta({scratch.path().string(), "--set", "2", "TRE"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_TRUE(get(app, "/api/cerca?q=TRE").body.starts_with("{\"trovati\": 1,"));
}

TEST(SearchPages, TheCountIsReadAfreshForEachRequest) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO"});
  WebApp app(localSettings(scratch.path()));
  EXPECT_TRUE(get(app, "/api/cerca?q=DUE").body.starts_with("{\"trovati\": 0,"));
  writeArchive(scratch, {"UNO", "DUE"});
  EXPECT_TRUE(get(app, "/api/cerca?q=DUE").body.starts_with("{\"trovati\": 1,"));
}

}  // namespace
}  // namespace morfeta::testing
