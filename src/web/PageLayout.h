#pragma once
#include <string>
#include <string_view>

namespace morfeta {

// The frame every page of the web view shares: the archive's name as the
// heading, the links to the search, the listing and the archive's page,
// and `body` (already HTML) inside; with `writable` also the link to the
// insertion. `title` is plain text.
std::string framedPage(std::string_view archiveName, std::string_view title, std::string_view body,
                       bool writable = false);

// What every page loads, built into the program: the style sheet
// (/stile.css), a little script that no page needs (/morfeta.js) and the
// icon (/icona.svg).
extern const char* const kStyleSheet;
extern const char* const kPageScript;
extern const char* const kPageIcon;

}  // namespace morfeta
