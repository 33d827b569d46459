#pragma once
#include <httplib.h>

#include <string>
#include <string_view>

namespace morfeta {

// The answers of the web view: a page or a JSON text with its status; a
// refusal as a page (or as {"errore": "..."} under /api/) in Italian.
void answerPage(httplib::Response& response, int status, std::string page);
void answerJson(httplib::Response& response, int status, std::string json);
void answerRefusal(const httplib::Request& request, httplib::Response& response, int status,
                   std::string_view archiveName, std::string_view message);

bool isApiRequest(const httplib::Request& request);

}  // namespace morfeta
