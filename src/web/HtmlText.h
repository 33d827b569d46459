#pragma once
#include <string>
#include <string_view>

namespace morfeta {

// Appends UTF-8 text to a page as text: & < > " and ' become their
// character references, so that no text of a note or of a request can
// open a tag or leave an attribute.
void appendHtmlText(std::string& page, std::string_view utf8);
std::string htmlText(std::string_view utf8);

// A value put into a URL's query (a link to the next page): everything but
// letters, digits and - _ . ~ percent-encoded.
std::string urlQueryValue(std::string_view utf8);

}  // namespace morfeta
