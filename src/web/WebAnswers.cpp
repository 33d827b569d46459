/*
 * Fills a response with its status and body, and gives a refusal the form that the request's path
 * calls for, so callers do not choose between page and JSON.
 */
#include "web/WebAnswers.h"

#include "cli/ExportFormats.h"
#include "web/HtmlText.h"
#include "web/PageLayout.h"

namespace morfeta {

void answerPage(httplib::Response& response, int status, std::string page) {
  response.status = status;
  response.set_content(std::move(page), "text/html; charset=utf-8");
}

void answerJson(httplib::Response& response, int status, std::string json) {
  response.status = status;
  response.set_content(std::move(json), "application/json");
}

// The closing slash counts: "/api" alone is answered with pages.
bool isApiRequest(const httplib::Request& request) { return request.path.starts_with("/api/"); }

// The message is escaped for the text it goes into; jsonString also supplies the quotes.
void answerRefusal(const httplib::Request& request, httplib::Response& response, int status,
                   std::string_view archiveName, std::string_view message) {
  if (isApiRequest(request)) {
    answerJson(response, status, "{\"errore\": " + jsonString(message) + "}\n");
    return;
  }
  answerPage(
      response, status,
      framedPage(archiveName, "Errore", "<p class=\"rifiuto\">" + htmlText(message) + "</p>\n"));
}

}  // namespace morfeta
