#pragma once

namespace morfeta {

struct Session;

// "Tabulati": lists a range of notes on the screen or the printer.
void PrintListing(Session& session);

}  // namespace morfeta
