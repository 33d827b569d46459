/*
 * Builds the HTML frame that the pages are placed in and holds the fixed texts it links to: style
 * sheet, script and icon. The frame is one string put together in document order, with the
 * caller's body set between the header and the closing tags. The paths in its head and the class
 * names in the style sheet must match what the routes serve and write.
 */
#include "web/PageLayout.h"

#include "web/HtmlText.h"

namespace morfeta {

// In a note list the item's left padding and its negative indent are both 3.2rem, so the number
// hangs at the left and wrapped text lines up beside it; change them together. The upper case of
// the fields is display only: the form sends the letters as typed. Colours such as #8888 are
// half-transparent greys, which show on a light and on a dark ground.
const char* const kStyleSheet = R"css(:root { color-scheme: light dark; }
body { font-family: system-ui, sans-serif; margin: 0 auto; max-width: 60rem; padding: 0 0.75rem 2rem;
  line-height: 1.4; }
header { display: flex; flex-wrap: wrap; align-items: baseline; gap: 0.25rem 1rem;
  border-bottom: 1px solid #8888; padding: 0.5rem 0; }
header h1 { font-size: 1.25rem; margin: 0; }
header nav a { margin-right: 0.75rem; }
form.ricerca { display: flex; gap: 0.5rem; margin: 1rem 0 0.5rem; }
form.ricerca input[type=search], form.nota input[type=text] { flex: 1; min-width: 0;
  font: 1rem ui-monospace, monospace; padding: 0.4rem; text-transform: uppercase; }
form.nota { display: flex; flex-wrap: wrap; gap: 0.5rem; margin: 1rem 0; }
button { font-size: 1rem; padding: 0.4rem 0.9rem; }
.catena { color: #777; font-size: 0.9rem; overflow-wrap: anywhere; }
.conteggio { font-weight: bold; }
ol.note { list-style: none; padding: 0; margin: 0; font-family: ui-monospace, monospace; }
ol.note li { padding: 0.3rem 0 0.3rem 3.2rem; text-indent: -3.2rem; border-bottom: 1px solid #8883; }
ol.note .numero { display: inline-block; min-width: 3.2rem; text-indent: 0; }
ol.note .testo { white-space: pre-wrap; overflow-wrap: anywhere; }
nav.pagine { display: flex; flex-wrap: wrap; gap: 0.5rem 1rem; margin: 0.75rem 0; }
.rifiuto { color: #b00; font-weight: bold; overflow-wrap: anywhere; }
.fatto { color: #070; font-weight: bold; }
dl.archivio dt { font-weight: bold; }
dl.archivio dd { margin: 0 0 0.5rem 1rem; }
)css";

// The namespace is required because the icon is loaded as an SVG document of its own, not inside
// HTML.
const char* const kPageIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
    "<rect width=\"16\" height=\"16\" rx=\"3\" fill=\"#005a9c\"/>"
    "<path d=\"M3 12V4l5 5 5-5v8\" stroke=\"#fff\" stroke-width=\"2\" fill=\"none\"/></svg>";

// pageshow also fires when a browser brings a page back from its memory, where the load event does
// not. `defaultValue` is the value written in the HTML.
const char* const kPageScript =
    R"js(// After the back button a browser puts back what was typed last into the
// search field; the field shows the expression of the result on the page.
addEventListener("pageshow", function () {
  var field = document.getElementById("q");
  if (field) field.value = field.defaultValue;
});
)js";

std::string framedPage(std::string_view archiveName, std::string_view title, std::string_view body,
                       bool writable) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  // Title and archive name are plain text and are escaped here; `body` goes in as it is, so its
  // builder must have escaped any text in it.
  appendHtmlText(page, title);
  page +=
      " - Morfeta</title>\n<link rel=\"stylesheet\" href=\"/stile.css\">\n"
      "<link rel=\"icon\" href=\"/icona.svg\">\n<script src=\"/morfeta.js\" "
      "defer></script>\n</head>\n<body>\n";
  page += "<header><h1>";
  appendHtmlText(page, archiveName);
  page += "</h1><nav><a href=\"/\">Ricerca</a>";
  if (writable) page += "<a href=\"/inserisci\">Inserimento</a>";
  page +=
      "<a href=\"/note\">Tabulati</a><a href=\"/archivio\">Archivio</a></nav></header>\n<main>\n";
  page += body;
  page += "</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace morfeta
