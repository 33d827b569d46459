#pragma once
#include <string>

#include "web/NoteWriter.h"
#include "web/ReadRoutes.h"
#include "web/WriteGuard.h"

namespace morfeta {

// The pages that write, with --allow-write: the insertion's form
// (/inserisci, GET and POST) and the update of a note (POST /nota/N, its
// form on the note's page). A change that is done sends the browser to
// the note's page (303); a refusal shows the form again with what was
// typed and why, with the column.
struct WriteAccess {
  NoteWriter& writer;
  const WriteGuard& guard;
};
void insertionRoute(RouteRequest& route, WriteAccess access);
void updateRoute(RouteRequest& route, WriteAccess access, const std::string& number);

// The form that replaces the note `number`, prefilled with `text`.
std::string updateForm(std::int64_t number, const std::string& text, const std::string& token);

}  // namespace morfeta
