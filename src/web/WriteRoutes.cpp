/*
 * Builds the forms for inserting and updating a note and carries out their POSTs. A write passes
 * the guard first, then goes to the writer, whose outcome leads either to a redirect or to the
 * form again with the text as typed. The token put into a form comes back with its POST, where the
 * guard compares it with its own.
 */
#include "web/WriteRoutes.h"

#include "web/HtmlText.h"
#include "web/PageLayout.h"
#include "web/RequestParameters.h"
#include "web/WebAnswers.h"

namespace morfeta {
namespace {

std::string tokenField(const std::string& token) {
  return "<input type=\"hidden\" name=\"token\" value=\"" + htmlText(token) + "\">\n";
}

// The maxlength binds only the browser's field: a longer text posted by other means still reaches
// the writer, which has the last word on it.
std::string insertionForm(const std::string& text, const std::string& token) {
  return "<form class=\"nota\" method=\"post\" action=\"/inserisci\">\n" + tokenField(token) +
         "<input type=\"text\" name=\"nota\" aria-label=\"Nota\" maxlength=\"143\" "
         "autocomplete=\"off\" autocapitalize=\"characters\" spellcheck=\"false\" autofocus "
         "value=\"" +
         htmlText(text) + "\">\n<button type=\"submit\">Inserisci</button>\n</form>\n";
}

// Column 0 marks a refusal tied to no place in the text, and its message stands alone; column 5
// puts "colonna 5: " before it.
std::string refusalText(const UpdateRefusal& refusal) {
  if (refusal.column == 0) return refusal.message;
  return "colonna " + std::to_string(refusal.column) + ": " + refusal.message;
}

// The guard's refusal of a write, answered; false when there is none.
bool refusedWrite(RouteRequest& route, WriteAccess access) {
  const std::string origin = std::string(route.settings.tls ? "https://" : "http://") +
                             route.request.get_header_value("Host");
  const auto refusal = access.guard.refusal(route.request, origin);
  if (!refusal) return false;
  answerRefusal(route.request, route.response, 403, route.archiveName, *refusal);
  return true;
}

}  // namespace

std::string updateForm(std::int64_t number, const std::string& text, const std::string& token) {
  return "<form class=\"nota\" method=\"post\" action=\"/nota/" + std::to_string(number) + "\">\n" +
         tokenField(token) +
         "<input type=\"text\" name=\"nota\" aria-label=\"Nota\" maxlength=\"72\" "
         "autocomplete=\"off\" autocapitalize=\"characters\" spellcheck=\"false\" value=\"" +
         htmlText(text) + "\">\n<button type=\"submit\">Aggiorna</button>\n</form>\n";
}

void insertionRoute(RouteRequest& route, WriteAccess access) {
  const std::string token = access.guard.token();
  if (route.request.method != "POST") {
    answerPage(route.response, 200,
               framedPage(route.archiveName, "Inserimento",
                          "<h2>Inserimento</h2>\n" + insertionForm("", token), true));
    return;
  }
  // Comes before the writer is called, so a refused write changes nothing.
  if (refusedWrite(route, access)) return;
  const std::string text = route.request.get_param_value("nota");
  const NoteWriter::Outcome outcome = access.writer.insert(text);
  if (outcome.refusal) {
    answerPage(
        route.response, 400,
        framedPage(route.archiveName, "Inserimento",
                   "<h2>Inserimento</h2>\n" + insertionForm(text, token) + "<p class=\"rifiuto\">" +
                       htmlText(refusalText(*outcome.refusal)) + "</p>\n",
                   true));
    return;
  }
  // After a 303 the browser fetches the note with GET, so reloading that page does not send the
  // form again.
  route.response.set_redirect("/nota/" + std::to_string(outcome.number), 303);
}

// A number that cannot be read never reaches the writer: a refusal with column 0 takes the place
// of its outcome, and the page leaves out the form, having no note to point it at. /nota/abc is
// answered "nota abc: non è un numero".
void updateRoute(RouteRequest& route, WriteAccess access, const std::string& number) {
  if (refusedWrite(route, access)) return;
  const auto record = recordNumberText(number);
  const std::string text = route.request.get_param_value("nota");
  const NoteWriter::Outcome outcome =
      record ? access.writer.replace(*record, text)
             : NoteWriter::Outcome{UpdateRefusal{0, "nota " + number + ": non è un numero"}, 0};
  if (outcome.refusal) {
    answerPage(
        route.response, 400,
        framedPage(route.archiveName, "Nota " + number,
                   (record ? updateForm(*record, text, access.guard.token()) : "") +
                       "<p class=\"rifiuto\">" + htmlText(refusalText(*outcome.refusal)) + "</p>\n",
                   true));
    return;
  }
  route.response.set_redirect("/nota/" + number, 303);
}

}  // namespace morfeta
