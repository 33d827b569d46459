#include "menu/HelpPage.h"

#include "screens/Session.h"

namespace morfeta {
namespace {

void text(TextScreen& screen) { screen.setColours(kYellowText); }
void example(TextScreen& screen) { screen.setColours(1, 7); }

void printLines(TextScreen& screen, std::initializer_list<const char*> lines) {
  for (const char* line : lines) screen.printLine(line);
}

void firstPage(TextScreen& screen) {
  screen.setColours(10, 0);
  screen.clear();
  screen.lineEnd();
  screen.tab(35);
  screen.printLine("Morfeta");
  screen.lineEnd();

  text(screen);
  printLines(
      screen,
      {
          " Morfeta \x8A un archivio sui generis, un posto dove si mettono delle annotazioni",
          "in modo completamente disordinato, quindi molto diverso da tutti gli altri",
          "archivi standard. I suoi punti di forza sono una ricerca estremamente veloce",
          "e l'uso della funzione logica almost (simile), che permette di trovare",
          "anche termini scritti in modo leggermente diverso (60% di concordanza).",
          "   Utilizzando archivi di libri, dischi, ecc., a quanti \x8A capitato di non ",
          "ritrovare un titolo solo perch\x8A scritto in modo errato ?   Del resto, quanti",
          "di noi sono in grado di scrivere per due volte di seguito e nello stesso modo",
          "un nome come 'Nikolaj Rimskij-Korsakov' ?",
      });
  screen.lineEnd();
  printLines(screen,
             {
                 "   Il suo campo \x8A quindi l'achiviazione, per uso personale, di libri, dischi,",
                 "cassette VHS, articoli tratti da riviste, ecc. ecc.",
             });
  screen.lineEnd();
  printLines(screen,
             {
                 "L'inserimento dei dati utilizza di norma una sola riga su cui mettere tutte",
                 "le possibili chiavi di ricerca e gli elementi per ritrovare l'articolo, ad es.:",
             });
  screen.printText("  ");
  example(screen);
  screen.printText("  TURBO PASCAL 5.5 QUICK PASCAL 1.0 PROVA SOFTWARE COMPILATORI MC88PG120  ");
  screen.lineEnd();

  text(screen);
  printLines(screen,
             {
                 "   Esiste anche la possibilit\x85 di utilizzare pi\x97 righe mettendo alla fine",
                 "il carattere @ che indica il concatenamento con la successiva, ma \x8A un",
                 "metodo piuttosto scomodo, del resto la logica del programma \x8A rivolta a",
                 "brevi informazioni concise ma che identificano un argomento da ritrovare in",
             });
  screen.printText("futuro. Ad esempio, cercare ");
  example(screen);
  screen.printText("PROGRAMMAZIONE ASSISTITA");
  text(screen);
  screen.printText(" sul archivio in prova.");
  // This line end is made on row 24, so the page scrolls up by one row.
  screen.lineEnd();
}

void secondPage(TextScreen& screen) {
  screen.clear();
  screen.lineEnd();
  text(screen);
  printLines(
      screen,
      {
          "  La ricerca pu\x95 essere fatta su una qualsiasi parte di informazione, si possono",
          "utilizzare gli operatori logici classici, AND OR NOT pi\x97 ALM (simile).",
          "Possono  essere fatte ricerche incrociate sul selezionato, indicandolo con",
          "il carattere # all'inizio delle chiavi di ricerca.",
      });
  screen.printText("  Esempi di ricerche: ");
  example(screen);
  screen.printText("OLIVETTI-AND-80386");
  text(screen);
  screen.printText(" oppure ");
  example(screen);
  screen.printText("PORTATIL-OR-TRASPORTABIL");
  screen.lineEnd();
  text(screen);
  screen.printText("seguito da ");
  example(screen);
  screen.printText("#NOT-OLIVETTI");
  text(screen);
  screen.printText(": il primo trova tutti i computer Olivetti con");
  screen.lineEnd();
  screen.printLine("CPU 80386, il secondo tutti i portatili purch\x8A non siano Olivetti.");
  screen.lineEnd();
  printLines(screen,
             {
                 "   I records trovati possono poi essere visionati ed eventualmente stampati,",
                 "utilizzando la funzione visualizza.",
             });
  screen.lineEnd();
  printLines(
      screen,
      {
          "  L'archivio di prova gi\x85 presente contiene note su articoli tratti da vecchie",
          "riviste di informatica. Una volta provato il programma si far\x85 un nuovo",
          "archivio con la funzione apposita: attenzione che non possono coesistere",
          "nella stessa path due archivi dello stesso tipo.",
      });
}

}  // namespace

void ShowHelpPage(Session& session) {
  TextScreen& screen = session.screen();
  firstPage(screen);
  session.console.waitCharacter();
  secondPage(screen);
  session.console.waitCharacter();
  screen.setColours(kPlainText);
}

}  // namespace morfeta
