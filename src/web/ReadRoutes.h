#pragma once
#include <httplib.h>

#include <string>

#include "archive/OpenArchive.h"
#include "web/FoundPageCache.h"
#include "web/WebApp.h"

namespace morfeta {

// One request on its way to a page, the archive read afresh for it.
struct RouteRequest {
  const httplib::Request& request;
  httplib::Response& response;
  const OpenArchive& archive;
  const WebSettings& settings;
  std::string archiveName;  // UTF-8, without its blank fill
  std::string writeToken;   // for the forms that write; empty when read-only
  FoundPageCache& cache;
};

// The search page / and /api/cerca: the chain of `q`, paged.
void searchRoute(RouteRequest& route, bool api);
// A note's page /nota/N and /api/nota/N.
void noteRoute(RouteRequest& route, const std::string& number, bool api);
// A range of records as the listing gives them: /note and /api/note.
void listingRoute(RouteRequest& route, bool api);
// The archive's page /archivio: its name, its count, what the server allows.
void archiveRoute(RouteRequest& route);

}  // namespace morfeta
