/*
 * Answers the requests that read: search, single note, listing and the archive's own page. Search,
 * note and listing each serve a browser and the JSON interface, chosen by `api`: they check the
 * parameters, fetch the notes, then answer with JSON or build an HTML body that shownPage frames.
 * The chain of expressions travels in the address as repeated `q` parameters, so links and the
 * search form carry the whole search with them. A refusal is answered before any notes are
 * fetched, except for a single note, where finding none is the refusal.
 */
#include "web/ReadRoutes.h"

#include <algorithm>

#include "base/NumberText.h"
#include "cli/ExportFormats.h"
#include "cli/SearchChain.h"
#include "web/HtmlText.h"
#include "web/NotePages.h"
#include "web/PageLayout.h"
#include "web/RequestParameters.h"
#include "web/WebAnswers.h"
#include "web/WriteRoutes.h"

namespace morfeta {
namespace {

std::string shownPage(const RouteRequest& route, std::string_view title, std::string_view body) {
  return framedPage(route.archiveName, title, body, route.settings.allowWrite);
}

// The order of the parameters is the order of the chain, so it must be kept: each expression
// starting with # refines the one before it.
std::string chainQuery(const std::vector<std::string>& chain) {
  std::string query;
  for (const std::string& expression : chain) {
    query += query.empty() ? "q=" : "&q=";
    query += urlQueryValue(expression);
  }
  return query;
}

// The notes of a page as a list, each number linked to the note's page;
// `shownNumber` is how the list writes the number.
template <typename ShownNumber>
void appendNoteList(std::string& page, const std::vector<ShownNote>& notes,
                    ShownNumber&& shownNumber) {
  // What `shownNumber` returns goes in unescaped, so it must hold no markup; the note's text is
  // escaped.
  page += "<ol class=\"note\">\n";
  for (const ShownNote& note : notes) {
    page += "<li><a class=\"numero\" href=\"/nota/" + std::to_string(note.number) + "\">";
    page += shownNumber(note.number);
    page += "</a> <span class=\"testo\">";
    appendHtmlText(page, note.text);
    page += "</span></li>\n";
  }
  page += "</ol>\n";
}

// The links to the pages before and after `page` of `total` items, and the
// range of the page shown; `address` is the page's address before
// "pagina=". Nothing when everything fits on one page.
void appendPager(std::string& page, const std::string& address, std::int64_t current,
                 std::int64_t total, std::int64_t firstNumber = 1) {
  if (total <= 0) return;
  // Page 2 of 250 items covers 101 to 200. In a listing that starts at record 51, `firstNumber`
  // shifts the range shown to 151–250. A list that fits on one page still shows its range, without
  // links.
  const std::int64_t first = (current - 1) * kNotesPerPage + 1;
  const std::int64_t last = std::min(total, current * kNotesPerPage);
  page += "<nav class=\"pagine\">";
  // A page past the end has no range to show, but keeps the link back.
  if (first <= total) {
    page += "<span>" + std::to_string(first + firstNumber - 1) + "–" +
            std::to_string(last + firstNumber - 1) + " di " + std::to_string(total) + "</span>";
  }
  const auto link = [&](std::int64_t target, const char* relation, const char* text) {
    page += "<a rel=\"" + std::string(relation) + "\" href=\"" +
            htmlText(address + "pagina=" + std::to_string(target)) + "\">" + text + "</a>";
  };
  // From a page past the end the link goes to the last page that has items: with 250 items and
  // page 9 asked, the smaller of 8 and 249 / 100 + 1 = 3.
  if (current > 1)
    link(std::min(current - 1, (total - 1) / kNotesPerPage + 1), "prev", "« precedenti");
  if (last < total) link(current + 1, "next", "successive »");
  page += "</nav>\n";
}

std::string jsonNotes(const std::vector<ShownNote>& notes) {
  std::string json = "[";
  for (const ShownNote& note : notes) {
    // The opening bracket is the first character, so a longer text means a note is already in and
    // a comma is due.
    if (json.size() > 1) json += ", ";
    appendJsonNote(json, note.number, note.text);
  }
  json += "]";
  return json;
}

std::string searchForm(const std::vector<std::string>& chain) {
  std::string form = "<form class=\"ricerca\" method=\"get\" action=\"/\" role=\"search\">\n";
  // The result shown is what an expression starting with # refines.
  for (const std::string& expression : chain) {
    // The hidden fields come before the visible one and browsers send fields in document order.
    // After a search for A, typing #B sends A, #B; typing C sends A, C, which searchRoute cuts
    // down to C.
    form += "<input type=\"hidden\" name=\"q\" value=\"" + htmlText(expression) + "\">\n";
  }
  form +=
      "<input type=\"search\" id=\"q\" name=\"q\" aria-label=\"Ricerca\" autocomplete=\"off\" "
      "autocapitalize=\"characters\" spellcheck=\"false\" placeholder=\"OLIVETTI-AND-80386\" "
      "value=\"";
  // This is also the value the page script puts back after the back button.
  if (!chain.empty()) form += htmlText(chain.back());
  form += "\">\n<button type=\"submit\">Cerca</button>\n</form>\n";
  return form;
}

void appendChain(std::string& page, const std::vector<std::string>& chain) {
  // A single expression already stands in the search field.
  if (chain.size() < 2) return;
  page += "<p class=\"catena\">";
  for (std::size_t k = 0; k < chain.size(); ++k) {
    if (k > 0) page += " → ";
    appendHtmlText(page, chain[k]);
  }
  page += "</p>\n";
}

// Where a chain starts anew: an expression without # after the first makes
// what came before it idle, so the address keeps the chain from there.
std::size_t chainStart(const std::vector<std::string>& chain) {
  // The last expression without # wins: A, #B, C, #D gives 2, the place of C. An empty chain, or
  // one where only the first lacks #, gives 0.
  std::size_t start = 0;
  for (std::size_t k = 0; k < chain.size(); ++k) {
    if (!chain[k].starts_with('#')) start = k;
  }
  return start;
}

}  // namespace

void searchRoute(RouteRequest& route, bool api) {
  const RequestParameters asked = readRequestParameters(route.request.params);
  if (asked.refusal) {
    answerRefusal(route.request, route.response, 400, route.archiveName, *asked.refusal);
    return;
  }
  const std::vector<std::string>& chain = asked.chain;
  // The kept chain begins with its only expression without #, so its own start is 0 and the
  // redirect happens once. The API skips this step and goes on with the chain as sent.
  if (!api && chainStart(chain) > 0) {
    const std::vector<std::string> kept(chain.begin() + static_cast<long>(chainStart(chain)),
                                        chain.end());
    // The new address leaves out `pagina`, so the shortened chain opens at its first page.
    route.response.set_redirect("/?" + chainQuery(kept), 303);
    return;
  }
  const ParsedExpressions parsed = parseExpressions(chain);
  // Without an expression the API has nothing to answer and refuses, while the page shows the
  // empty search form further down.
  if (api && (parsed.refusal || chain.empty())) {
    answerRefusal(route.request, route.response, 400, route.archiveName,
                  parsed.refusal ? *parsed.refusal : "manca la ricerca (q)");
    return;
  }
  std::string body = searchForm(chain);
  if (parsed.refusal) {
    body += "<p class=\"rifiuto\">" + htmlText(*parsed.refusal) + "</p>\n";
    answerPage(route.response, 400, shownPage(route, "Ricerca", body));
    return;
  }
  if (chain.empty()) {
    answerPage(route.response, 200, shownPage(route, "Ricerca", body));
    return;
  }
  // From here on the chain is not empty and every expression was parsed, which chain.back() below
  // relies on.
  const FoundPage found = route.cache.pageOf(route.archive, chain, parsed.queries, asked.page);
  if (api) {
    answerJson(route.response, 200,
               "{\"trovati\": " + std::to_string(found.count) + ", \"pagina\": " +
                   std::to_string(asked.page) + ", \"note\": " + jsonNotes(found.notes) + "}\n");
    return;
  }
  appendChain(body, chain);
  body += "<p class=\"conteggio\">" + htmlText(foundCountText(found.count)) + "</p>\n";
  // The address ends in & because appendPager adds "pagina=" straight after it.
  const std::string address = "/?" + chainQuery(chain) + "&";
  appendPager(body, address, asked.page, found.count);
  appendNoteList(body, found.notes, [](std::int64_t number) { return fourDigitNumber(number); });
  appendPager(body, address, asked.page, found.count);
  answerPage(route.response, 200, shownPage(route, chain.back(), body));
}

void noteRoute(RouteRequest& route, const std::string& number, bool api) {
  const auto record = recordNumberText(number);
  const std::int64_t count = route.archive.descriptor.noteCount;
  // A number that can't be read and one outside the archive both end as no note, and so share the
  // 404 below.
  const auto note = record ? noteOfRecord(route.archive, *record) : std::nullopt;
  if (!note) {
    answerRefusal(route.request, route.response, 404, route.archiveName,
                  "nota " + number + ": l'archivio ha note da 1 a " + std::to_string(count));
    return;
  }
  if (api) {
    std::string json;
    appendJsonNote(json, note->number, note->text);
    answerJson(route.response, 200, json + "\n");
    return;
  }
  std::string body = "<h2>Nota " + fullRecordNumber(note->number) + "</h2>\n";
  appendNoteList(body, {*note}, [](std::int64_t shown) { return fullRecordNumber(shown); });
  // A note was found, so `record` holds a value. The form gets the record asked for, which in a
  // continued note may differ from the note's own number, that of its last record.
  if (!route.writeToken.empty()) body += updateForm(*record, note->text, route.writeToken);
  answerPage(route.response, 200, shownPage(route, "Nota " + fullRecordNumber(note->number), body));
}

void listingRoute(RouteRequest& route, bool api) {
  const RequestParameters asked = readRequestParameters(route.request.params);
  const std::int64_t count = route.archive.descriptor.noteCount;
  std::optional<std::string> refusal = asked.refusal;
  // The listing's bounds: 1 and the count when not given; the first within
  // the archive, the last from the first to the count.
  const std::int64_t first = asked.from.value_or(1);
  const std::int64_t last = asked.to.value_or(count);
  // The first refusal stands, as each check runs only while there is none. The empty archive comes
  // before the bounds, which would otherwise ask for a number from 1 to 0.
  if (!refusal && count < 1) refusal = "l'archivio non ha note";
  if (!refusal && (first < 1 || first > count)) {
    refusal = "da: un numero da 1 a " + std::to_string(count);
  }
  if (!refusal && (last < first || last > count)) {
    refusal = "a: un numero da " + std::to_string(first) + " a " + std::to_string(count);
  }
  // The fields show only bounds that were given, so one left out stays empty and takes its default
  // again at the next request.
  std::string form =
      "<form class=\"ricerca\" method=\"get\" action=\"/note\">\n"
      "<label>Iniziando da <input type=\"number\" name=\"da\" min=\"1\" value=\"" +
      (asked.from ? std::to_string(*asked.from) : std::string()) +
      "\"></label>\n<label>Terminando a <input type=\"number\" name=\"a\" min=\"1\" value=\"" +
      (asked.to ? std::to_string(*asked.to) : std::string()) +
      "\"></label>\n<button type=\"submit\">Elenca</button>\n</form>\n";
  if (refusal) {
    if (api) {
      answerRefusal(route.request, route.response, 400, route.archiveName, *refusal);
    } else {
      // On the page an empty archive is answered with 200, while a bad bound gets 400; the API
      // answers 400 to both.
      answerPage(route.response, count < 1 ? 200 : 400,
                 shownPage(route, "Tabulati",
                           form + "<p class=\"rifiuto\">" + htmlText(*refusal) + "</p>\n"));
    }
    return;
  }
  // Pages are counted from the first record of the range: from 51 to 180, page 2 covers 151 to
  // 180. On a page past the end `pageFirst` exceeds `pageLast` and the list comes out empty.
  const std::int64_t pageFirst = first + (asked.page - 1) * kNotesPerPage;
  const std::int64_t pageLast = std::min(last, pageFirst + kNotesPerPage - 1);
  const std::vector<ShownNote> records = listedRecords(route.archive, pageFirst, pageLast);
  if (api) {
    answerJson(route.response, 200,
               "{\"da\": " + std::to_string(first) + ", \"a\": " + std::to_string(last) +
                   ", \"pagina\": " + std::to_string(asked.page) +
                   ", \"note\": " + jsonNotes(records) + "}\n");
    return;
  }
  // Both bounds are written out even when they were defaults, so the range stays the same from
  // page to page if notes are added meanwhile.
  const std::string address =
      "/note?da=" + std::to_string(first) + "&a=" + std::to_string(last) + "&";
  std::string body = form;
  appendPager(body, address, asked.page, last - first + 1, first);
  appendNoteList(body, records, [](std::int64_t shown) { return fullRecordNumber(shown); });
  appendPager(body, address, asked.page, last - first + 1, first);
  answerPage(route.response, 200, shownPage(route, "Tabulati", body));
}

// Describes the archive and the server's settings, without reading a note.
void archiveRoute(RouteRequest& route) {
  const WebSettings& settings = route.settings;
  std::string body = "<dl class=\"archivio\">\n<dt>Archivio</dt><dd>" +
                     htmlText(route.archiveName) + "</dd>\n<dt>Note</dt><dd>" +
                     std::to_string(route.archive.descriptor.noteCount) + "</dd>\n";
  body += "<dt>Permesso</dt><dd>";
  body += settings.allowWrite ? "ricerca, inserimento e aggiornamento" : "sola ricerca e lettura";
  body += "</dd>\n<dt>Accesso</dt><dd>";
  // The second text holds because the serve command refuses to start without a password on an
  // address that is not loopback.
  body += settings.password ? "con password" : "senza password, solo da questo computer";
  body += settings.tls ? ", cifrato (TLS)" : ", non cifrato";
  body += "</dd>\n</dl>\n";
  answerPage(route.response, 200, shownPage(route, "Archivio", body));
}

}  // namespace morfeta
