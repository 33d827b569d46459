/*
 * Turns the program's arguments into one CommandLine, or throws a UsageError carrying the message
 * to show. parseCommandLine goes through the arguments once, left to right, with an ArgumentReader
 * that splits "--option=value" and hands out values, while small helpers check formats, note
 * numbers and delimiters as they come. An option may stand before or after its command, so whether
 * the two go together is checked only after the loop, when the action is settled. Directories,
 * dates and addresses are stored as typed, without looking at the file system.
 */
#include "cli/CommandLine.h"

#include <string_view>
#include <utility>

namespace morfeta {

// The header's extern declarations give this constant and kUsageText external linkage; a const at
// namespace scope would otherwise be private to this file, so the include of CommandLine.h must
// stay.
const char* const kUsageHint = "Prova 'morfeta --help'.";

// Kept by hand: nothing ties this text to parseCommandLine, so an option added or changed there
// has to be changed here too. The literals are joined into one string, so each line needs its own
// line end.
const char* const kUsageText =
    "Uso: morfeta [DIR | -C DIR] [COMANDO]\n"
    "Archivio di note di una riga. Senza comando apre a tutto schermo l'archivio\n"
    "della directory DIR (la corrente se manca), cioè il suo DESCRIVE.MRF;\n"
    "se non ne trova uno, propone di crearlo.\n"
    "\n"
    "Comandi, senza schermo:\n"
    "  --search ESPR     cerca come la Ricerca; ripetibile: un'espressione che\n"
    "                    comincia con # cerca nel risultato della precedente.\n"
    "                    Stampa NNNN<TAB>nota e il conteggio sullo standard error\n"
    "  --count           con --search: stampa soltanto il numero delle note trovate\n"
    "  -q, --quiet       con --search: senza il conteggio; con --blank, --append e\n"
    "                    --set: senza il testo di prima e di dopo; con --serve:\n"
    "                    senza le righe di accesso sullo standard error\n"
    "  --show N          stampa la nota che contiene il record N, come --search\n"
    "  --blank N         annulla la nota N (ogni suo record), come l'Aggiornamento\n"
    "  --append N TESTO  aggiunge TESTO in fondo alla nota N, come l'Aggiornamento\n"
    "  --set N TESTO     --blank N e poi --append N TESTO, in un solo cambiamento.\n"
    "                    Tutte e tre sotto il lock dell'archivio; sullo standard\n"
    "                    error il testo di ogni record prima e dopo\n"
    "  --export          stampa tutte le note con il loro numero\n"
    "  --all             con --export: ogni record, anche le note annullate\n"
    "  --import FILE     aggiunge in fondo all'archivio le note di FILE\n"
    "                    (- per lo standard input), tutte o nessuna\n"
    "  --name NOME       con --import: il nome dell'archivio da creare se manca\n"
    "  --skip-bad        con --import: tralascia le righe errate\n"
    "  --restore         con --import: ricrea byte per byte, in una directory senza\n"
    "                    archivio, l'archivio che --export --all ha scritto\n"
    "  --format FORMATO  per --export, --import, --search, --show e --history: text\n"
    "                    (una nota a riga), csv o json\n"
    "  --delimiter SEP   con --import --format csv: , o ; tra i campi (se manca, lo\n"
    "                    dice la riga d'intestazione numero,nota o numero;nota)\n"
    "  --check           controlla l'archivio (e il suo giornale) senza cambiarlo\n"
    "  --history         i cambiamenti del giornale GIORNALE.MRG, dal più recente;\n"
    "                    --history N soltanto quelli della nota N; --format json\n"
    "  --forget-before DATA  con --history: toglie dal giornale le voci anteriori\n"
    "                    al giorno DATA (AAAA-MM-GG)\n"
    "  --undo            ripristina l'archivio com'era prima del cambiamento più\n"
    "                    recente ancora in vigore; ripetibile\n"
    "  --serve [IND:]PORTA  apre l'archivio nel browser all'indirizzo IND (127.0.0.1\n"
    "                    se manca; porta 0: una libera) fino a SIGTERM, SIGINT o SIGHUP\n"
    "  --password-file FILE  con --serve: la password (file leggibile solo dal\n"
    "                    proprietario), obbligatoria fuori da 127.0.0.1\n"
    "  --cert FILE       con --serve: il certificato TLS (con --key)\n"
    "  --key FILE        con --serve: la chiave privata TLS (con --cert)\n"
    "  --host NOME       con --serve: un altro nome con cui l'archivio si raggiunge\n"
    "  --allow-write     con --serve: anche inserire e aggiornare note\n"
    "  --insecure        con --serve: --allow-write fuori da 127.0.0.1 senza TLS\n"
    "  -C DIR            lavora sull'archivio di DIR\n"
    "  -h, --help        mostra questo testo\n"
    "  -V, --version     mostra la versione\n"
    "\n"
    "Stato d'uscita: 0 riuscito (--search: qualcosa trovato), 1 niente trovato,\n"
    "righe rifiutate o difetti trovati, 2 errore (numero e testo sullo standard error).\n";

namespace {

NoteFormat formatNamed(const std::string& name) {
  if (name == "text") return NoteFormat::Text;
  if (name == "csv") return NoteFormat::Csv;
  if (name == "json") return NoteFormat::Json;
  throw UsageError("formato sconosciuto: " + name + " (text, csv o json)");
}

// A cursor over the arguments. After take() the caller asks for the option's value or calls
// noValue(), so that an unwanted "=value" is refused instead of being dropped. It keeps a
// reference to the vector, which has to outlive it.
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  bool atEnd() const { return next_ >= arguments_.size(); }

  // The next argument; for "--option=value" the option alone, the value
  // kept for value().
  std::string take() {
    // There is no bounds check: the caller makes sure of !atEnd() first. Working on a copy lets
    // the value be cut off without changing the caller's vector.
    std::string argument = arguments_[next_++];
    inlineValue_.reset();
    if (argument.starts_with("--")) {
      // The split is at the first equals sign: "--search=a=b" gives "--search" and "a=b", and
      // "--name=" gives an empty value, which still counts as one. Single-dash options are not
      // split, so "-C=dir" is not recognized as -C.
      if (const auto equals = argument.find('='); equals != std::string::npos) {
        inlineValue_ = argument.substr(equals + 1);
        argument.erase(equals);
      }
    }
    return argument;
  }

  // An inline value comes first and is cleared as it is handed out. Otherwise the next argument is
  // consumed whatever it looks like, so "--search --count" takes "--count" as the expression.
  std::string value(const std::string& option) {
    if (inlineValue_) return *std::exchange(inlineValue_, std::nullopt);
    if (atEnd()) throw UsageError("manca il valore di " + option);
    return arguments_[next_++];
  }

  // The next argument without taking it, or null at the end; for an
  // option whose value may be left out.
  const std::string* peek() const { return atEnd() ? nullptr : &arguments_[next_]; }
  bool hasInlineValue() const { return inlineValue_.has_value(); }

  // The argument after an option's value, for an option that takes two.
  std::string following(const std::string& option) {
    if (atEnd()) throw UsageError("manca il testo di " + option);
    return arguments_[next_++];
  }

  void noValue(const std::string& option) const {
    if (inlineValue_) throw UsageError(option + " non vuole un valore");
  }

 private:
  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  std::optional<std::string> inlineValue_;
};

// FullScreen doubles as "no command yet". The same command given again passes, which is what lets
// --search repeat; callers that accept only one test for a repeat themselves.
void setAction(CommandLine& line, Action action) {
  if (line.action != Action::FullScreen && line.action != action) {
    throw UsageError(
        "--search, --export, --import, --check, --show, --blank, --append, --set, --serve, "
        "--history e --undo non vanno insieme");
  }
  line.action = action;
}

std::int64_t noteNumberNamed(const std::string& option, const std::string& text) {
  // With at most 18 digits the largest number, 999999999999999999, fits in 64 bits, while some of
  // 19 digits do not, so std::stoll cannot go out of range. Signs and spaces are refused like any
  // other non-digit; "007" gives 7, and 0 is left for the caller to judge.
  constexpr std::size_t kMostDigits = 18;
  const bool digits = !text.empty() && text.size() <= kMostDigits &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) throw UsageError(option + ": numero di nota non valido: " + text);
  return std::stoll(text);
}

char delimiterNamed(const std::string& text) {
  if (text == "," || text == ";") return text.front();
  throw UsageError("--delimiter: " + text + " (, o ;)");
}

void requireFor(bool given, bool allowed, const char* option, const char* command) {
  if (given && !allowed) throw UsageError(std::string(option) + " vale solo con " + command);
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // The defaults in CommandLine look just like typed values ("." and text), so these two flags
  // remember what was really given.
  bool directoryGiven = false;
  bool formatGiven = false;
  bool onlyArguments = false;
  std::string serveOption;  // the first option that only --serve takes
  // Shared by plain arguments and -C, so "-C a b" is refused as two directories rather than
  // letting the last one win.
  const auto setDirectory = [&](const std::string& directory) {
    if (directoryGiven) throw UsageError("una sola directory: " + directory);
    line.directory = directory;
    directoryGiven = true;
  };
  ArgumentReader reader(arguments);
  while (!reader.atEnd()) {
    const std::string argument = reader.take();
    // A lone "-" counts as a directory here; the one in "--import -" never gets this far, because
    // value() has already consumed it.
    if (onlyArguments || argument == "-" || !argument.starts_with("-")) {
      setDirectory(argument);
    } else if (argument == "--") {
      onlyArguments = true;
    } else if (argument == "-C") {
      setDirectory(reader.value(argument));
    } else if (argument == "--help" || argument == "-h" || argument == "--version" ||
               argument == "-V") {
      reader.noValue(argument);
      // This counts the whole command line, so no command can have been set before, and the action
      // is assigned without setAction().
      if (arguments.size() != 1) throw UsageError(argument + " va da solo");
      line.action = argument == "--help" || argument == "-h" ? Action::Help : Action::Version;
    } else if (argument == "--search") {
      setAction(line, Action::Search);
      line.searches.push_back(reader.value(argument));
    } else if (argument == "--count") {
      reader.noValue(argument);
      line.countOnly = true;
    } else if (argument == "--export") {
      reader.noValue(argument);
      setAction(line, Action::Export);
    } else if (argument == "--all") {
      reader.noValue(argument);
      line.all = true;
    } else if (argument == "--import") {
      if (line.action == Action::Import) throw UsageError("un solo --import");
      setAction(line, Action::Import);
      line.importSource = reader.value(argument);
    } else if (argument == "--name") {
      line.name = reader.value(argument);
    } else if (argument == "--skip-bad") {
      reader.noValue(argument);
      line.skipBad = true;
    } else if (argument == "--format") {
      line.format = formatNamed(reader.value(argument));
      formatGiven = true;
    } else if (argument == "--check") {
      reader.noValue(argument);
      setAction(line, Action::Check);
    } else if (argument == "--show" || argument == "--blank" || argument == "--append" ||
               argument == "--set") {
      const Action action = argument == "--show"     ? Action::Show
                            : argument == "--blank"  ? Action::Blank
                            : argument == "--append" ? Action::Append
                                                     : Action::Set;
      // Tested before setAction(), which would accept the repeat and let the second number and
      // text replace the first.
      if (line.action == action) throw UsageError("un solo " + argument);
      setAction(line, action);
      line.noteNumber = noteNumberNamed(argument, reader.value(argument));
      if (line.action == Action::Append || line.action == Action::Set) {
        // The text is the argument right after the number, even when it starts with a dash: "--set
        // 3 --all" keeps "--all" as the note's text.
        line.noteText = reader.following(argument);
      }
    } else if (argument == "--history") {
      if (line.action == Action::History) throw UsageError("un solo --history");
      setAction(line, Action::History);
      // A note's number may follow; anything else is the next argument.
      if (const std::string* next = reader.peek();
          reader.hasInlineValue() || (next != nullptr && !next->empty() &&
                                      next->find_first_not_of("0123456789") == std::string::npos)) {
        // value() serves both "--history=12" and "--history 12". In "--history notes" the word is
        // left for the next turn of the loop and becomes the directory. A directory named with
        // digits alone would be read as a number in that place; -C avoids this.
        line.noteNumber = noteNumberNamed(argument, reader.value(argument));
        // A noteNumber of 0 stands for all the notes, so a typed 0 would list everything.
        if (line.noteNumber == 0) throw UsageError("--history: numero di nota non valido: 0");
      }
    } else if (argument == "--forget-before") {
      line.forgetBefore = reader.value(argument);
      // The checks after the loop take an empty forgetBefore to mean that the option is absent, so
      // "--forget-before=" would otherwise pass for a plain --history.
      if (line.forgetBefore.empty()) throw UsageError("--forget-before: manca la data");
    } else if (argument == "--undo") {
      reader.noValue(argument);
      setAction(line, Action::Undo);
    } else if (argument == "--restore") {
      reader.noValue(argument);
      line.restore = true;
    } else if (argument == "--delimiter") {
      line.delimiter = delimiterNamed(reader.value(argument));
    } else if (argument == "-q" || argument == "--quiet") {
      reader.noValue(argument);
      line.quiet = true;
    } else if (argument == "--serve") {
      if (line.action == Action::Serve) throw UsageError("un solo --serve");
      setAction(line, Action::Serve);
      line.listenAddress = reader.value(argument);
    } else if (argument == "--cert") {
      line.certificateFile = reader.value(argument);
      serveOption = argument;
    } else if (argument == "--key") {
      line.keyFile = reader.value(argument);
      serveOption = argument;
    } else if (argument == "--password-file") {
      line.passwordFile = reader.value(argument);
      serveOption = argument;
    } else if (argument == "--host") {
      line.hostNames.push_back(reader.value(argument));
      serveOption = argument;
    } else if (argument == "--allow-write" || argument == "--insecure") {
      reader.noValue(argument);
      (argument == "--allow-write" ? line.allowWrite : line.insecure) = true;
      serveOption = argument;
    } else {
      throw UsageError("argomento non previsto: " + argument);
    }
  }
  const Action action = line.action;
  requireFor(line.countOnly, action == Action::Search, "--count", "--search");
  requireFor(line.all, action == Action::Export, "--all", "--export");
  // This relies on formatGiven because line.format is Text even when nothing was typed: "--check
  // --format text" is refused, "--check" is not.
  requireFor(formatGiven,
             action == Action::Export || action == Action::Import || action == Action::Search ||
                 action == Action::Show || action == Action::History,
             "--format", "--export, --import, --search, --show o --history");
  if (action == Action::History && line.format == NoteFormat::Csv) {
    throw UsageError("--history scrive text o json");
  }
  requireFor(!line.forgetBefore.empty(), action == Action::History, "--forget-before", "--history");
  // The check just before has made sure that the action is History, so a number above 0 can only
  // be the one given to --history.
  if (!line.forgetBefore.empty() && (line.noteNumber > 0 || formatGiven)) {
    throw UsageError("--forget-before non vuole un numero di nota né --format");
  }
  requireFor(line.restore, action == Action::Import, "--restore", "--import");
  if (line.restore && line.skipBad) throw UsageError("--skip-bad non vale con --restore");
  requireFor(line.delimiter.has_value(), action == Action::Import, "--delimiter", "--import");
  // Without --format the format is still Text, so a delimiter needs csv spelt out, before or after
  // it.
  if (line.delimiter && line.format != NoteFormat::Csv) {
    throw UsageError("--delimiter vale solo con --format csv");
  }
  requireFor(line.quiet,
             action == Action::Search || action == Action::Blank || action == Action::Append ||
                 action == Action::Set || action == Action::Serve,
             "-q", "--search, --blank, --append, --set o --serve");
  requireFor(line.name.has_value(), action == Action::Import, "--name", "--import");
  requireFor(line.skipBad, action == Action::Import, "--skip-bad", "--import");
  requireFor(!serveOption.empty(), action == Action::Serve, serveOption.c_str(), "--serve");
  // True when exactly one of the two is empty: with --cert alone it compares false with true. An
  // empty value, as in "--key=", counts as missing, and giving neither passes.
  if (line.certificateFile.empty() != line.keyFile.empty()) {
    throw UsageError("--cert e --key vanno insieme");
  }
  return line;
}

}  // namespace morfeta
