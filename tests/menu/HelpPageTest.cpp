/*
 * Shows the two help pages with scripted keys and compares the screen at each wait, cell by cell,
 * with the expected rows and colours. The fixture keeps a copy of the screen whenever a key is
 * awaited; expectPage checks such a copy against one of the row tables and a list of spans for the
 * cells in another colour. The tests also check that one key leaves each page and that the colours
 * are 7 on 0 afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/HelpPage.h"
#include "support/ScreenAfter.h"
#include "support/ScreenPicture.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::screenAfter;

using testing::pictureRow;
using testing::SessionFixture;

// Rows as the user sees them while the key is awaited; page 1 has already
// scrolled up by one row, so its empty first row is gone.
const std::vector<std::string> kFirstPage = {
    "                                  Morfeta",
    "",
    " Morfeta è un archivio sui generis, un posto dove si mettono delle annotazioni",
    "in modo completamente disordinato, quindi molto diverso da tutti gli altri",
    "archivi standard. I suoi punti di forza sono una ricerca estremamente veloce",
    "e l'uso della funzione logica almost (simile), che permette di trovare",
    "anche termini scritti in modo leggermente diverso (60% di concordanza).",
    "   Utilizzando archivi di libri, dischi, ecc., a quanti è capitato di non ",
    "ritrovare un titolo solo perchè scritto in modo errato ?   Del resto, quanti",
    "di noi sono in grado di scrivere per due volte di seguito e nello stesso modo",
    "un nome come 'Nikolaj Rimskij-Korsakov' ?",
    "",
    "   Il suo campo è quindi l'achiviazione, per uso personale, di libri, dischi,",
    "cassette VHS, articoli tratti da riviste, ecc. ecc.",
    "",
    "L'inserimento dei dati utilizza di norma una sola riga su cui mettere tutte",
    "le possibili chiavi di ricerca e gli elementi per ritrovare l'articolo, ad es.:",
    "    TURBO PASCAL 5.5 QUICK PASCAL 1.0 PROVA SOFTWARE COMPILATORI MC88PG120",
    "   Esiste anche la possibilità di utilizzare più righe mettendo alla fine",
    "il carattere @ che indica il concatenamento con la successiva, ma è un",
    "metodo piuttosto scomodo, del resto la logica del programma è rivolta a",
    "brevi informazioni concise ma che identificano un argomento da ritrovare in",
    "futuro. Ad esempio, cercare PROGRAMMAZIONE ASSISTITA sul archivio in prova.",
    "",
    "",
};

// This page does not fill the screen, so nothing has scrolled and its empty first row is still
// there. The empty rows at the end are needed, as expectPage reads one entry for each screen row.
const std::vector<std::string> kSecondPage = {
    "",
    "  La ricerca può essere fatta su una qualsiasi parte di informazione, si possono",
    "utilizzare gli operatori logici classici, AND OR NOT più ALM (simile).",
    "Possono  essere fatte ricerche incrociate sul selezionato, indicandolo con",
    "il carattere # all'inizio delle chiavi di ricerca.",
    "  Esempi di ricerche: OLIVETTI-AND-80386 oppure PORTATIL-OR-TRASPORTABIL",
    "seguito da #NOT-OLIVETTI: il primo trova tutti i computer Olivetti con",
    "CPU 80386, il secondo tutti i portatili purchè non siano Olivetti.",
    "",
    "   I records trovati possono poi essere visionati ed eventualmente stampati,",
    "utilizzando la funzione visualizza.",
    "",
    "  L'archivio di prova già presente contiene note su articoli tratti da vecchie",
    "riviste di informatica. Una volta provato il programma si farà un nuovo",
    "archivio con la funzione apposita: attenzione che non possono coesistere",
    "nella stessa path due archivi dello stesso tipo.",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// Cells in a colour other than the running text's.
struct Span {
  // Row and columns count from 1 and last is included: columns 35 to 41 are the seven letters of
  // "Morfeta" after 34 blanks.
  int row, first, last, attribute;
};

// An attribute is background * 16 + foreground, so 1 on 7 is 7 * 16 + 1 = 0x71.
constexpr int kTitle = 0x0A;    // 10 on 0
constexpr int kText = 0x0E;     // 14 on 0
constexpr int kExample = 0x71;  // 1 on 7

// Every cell is on black and every character in the running text's colour,
// except the spans.
void expectPage(const TextScreen& page, const std::vector<std::string>& rows,
                const std::vector<Span>& spans) {
  // The tables are written in UTF-8; pictureRow brings a row to the form that rowText returns. The
  // vector must hold at least kRows entries, because the index is not checked.
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    EXPECT_EQ(page.rowText(row), pictureRow(rows[static_cast<std::size_t>(row - 1)]))
        << "row " << row;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      // A blank shows no foreground, so outside the spans -1 stands for "any foreground" and just
      // the background is compared. Otherwise the test would depend on which colour happened to be
      // set when a blank was written.
      int expected = page.cellCharacter(row, column) == ' ' ? -1 : kText;
      // A span also fixes the full attribute of its blanks. The example on row 18 of page 1 has
      // text in columns 5 to 74, but its coloured bar runs from 3 to 76. If spans overlap, the
      // later one wins.
      for (const Span& span : spans) {
        if (span.row == row && column >= span.first && column <= span.last) {
          expected = span.attribute;
        }
      }
      const int actual = page.cellAttribute(row, column);
      if (expected < 0) {
        EXPECT_EQ(actual / 16, 0) << "background at " << row << "," << column;
      } else {
        EXPECT_EQ(actual, expected) << "attribute at " << row << "," << column;
      }
    }
  }
}

class HelpPageTest : public SessionFixture {};

TEST_F(HelpPageTest, BothPagesToTheLetterAndColour) {
  keys.type("xy");
  ShowHelpPage(session);
  // Two keys, two waits: neither page asks for more than one key. The assertion also guards the
  // front() below.
  ASSERT_EQ(keys.waits().size(), 2u);

  const TextScreen& first = keys.waits().front();
  expectPage(first, kFirstPage,
             {{1, 35, 41, kTitle}, {18, 3, 76, kExample}, {23, 29, 52, kExample}});
  // The last line end scrolled the page: the cursor waits on row 24.
  EXPECT_EQ(first.row(), 24);
  EXPECT_EQ(first.column(), 1);

  // The copy taken when "x" had been read and the second key was awaited.
  const TextScreen& second = screenAfter(keys, "x");
  expectPage(second, kSecondPage,
             {{6, 23, 40, kExample}, {6, 49, 72, kExample}, {7, 12, 24, kExample}});
  // The text ends on row 16 and its line end moves the cursor to 17.
  EXPECT_EQ(second.row(), 17);

  // The colours of the pages must not leak into whatever is printed after the help.
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
}

TEST_F(HelpPageTest, AnyKeyLeavesOnePage) {
  // Esc means nothing special; an extended key is one key at the waiting read.
  keys.escape().extended(keys::kF1);
  // Were Esc to leave the help at once, F1 would remain unread and there would be one wait; were
  // F1 taken as two keys, one half would be left over.
  ShowHelpPage(session);
  EXPECT_TRUE(keys.exhausted());
  EXPECT_EQ(keys.waits().size(), 2u);
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
}

}  // namespace
}  // namespace morfeta
