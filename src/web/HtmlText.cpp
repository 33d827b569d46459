/*
 * Escapes text byte by byte for HTML and for URL queries. UTF-8 sequences pass through the HTML
 * form unchanged, because the bytes replaced are all ASCII.
 */
#include "web/HtmlText.h"

namespace morfeta {

void appendHtmlText(std::string& page, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      // Each input byte is seen once, so the ampersands of the references added here are not
      // escaped again.
      case '&':
        page += "&amp;";
        break;
      case '<':
        page += "&lt;";
        break;
      case '>':
        page += "&gt;";
        break;
      case '"':
        page += "&quot;";
        break;
      case '\'':
        page += "&#39;";
        break;
      default:
        page += c;
    }
  }
}

std::string htmlText(std::string_view utf8) {
  std::string page;
  appendHtmlText(page, utf8);
  return page;
}

std::string urlQueryValue(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string value;
  for (char c : utf8) {
    // Unsigned, because a negative char would give a negative index into kHex. The two bytes of
    // "é", C3 and A9, become "%C3%A9".
    const auto code = static_cast<unsigned char>(c);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      value += c;
    } else {
      value += '%';
      value += kHex[code >> 4];
      value += kHex[code & 0xF];
    }
  }
  return value;
}

}  // namespace morfeta
