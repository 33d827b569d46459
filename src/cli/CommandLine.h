#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace morfeta {

// What a run of the program was asked to do. Without a command it opens
// the full screen on the archive of `directory`.
enum class Action {
  FullScreen,
  Help,
  Version,
  Search,
  Export,
  Import,
  Check,
  // A note by its record number: printed, blanked, extended, replaced.
  Show,
  Blank,
  Append,
  Set,
  Serve,  // the archive to browsers
  // The journal of changes: listed (or trimmed), and its newest change
  // taken back.
  History,
  Undo
};

// The formats of --export and --import.
enum class NoteFormat { Text, Csv, Json };

struct CommandLine {
  Action action = Action::FullScreen;
  std::filesystem::path directory = ".";
  std::vector<std::string> searches;  // as typed, UTF-8
  bool countOnly = false;
  NoteFormat format = NoteFormat::Text;
  bool all = false;
  std::string importSource;         // a file name, or "-" for the standard input
  std::optional<std::string> name;  // UTF-8, for an archive the import creates
  bool skipBad = false;
  bool restore = false;           // --import into a new archive, record for record
  std::optional<char> delimiter;  // of a CSV's fields, when not taken from its header
  bool quiet = false;             // no count line, no old and new text; --serve: no access log
  std::int64_t noteNumber = 0;    // for --show, --blank, --append, --set; --history: 0 for all
  std::string forgetBefore;       // --history --forget-before DATE, as typed
  std::string noteText;           // UTF-8, for --append and --set
  // --serve and its options.
  std::string listenAddress;  // [ADDRESS:]PORT as typed
  std::string certificateFile;
  std::string keyFile;
  std::string passwordFile;
  std::vector<std::string> hostNames;
  bool allowWrite = false;
  bool insecure = false;
};

// Arguments that make no sense together, or an unknown one; the text is the
// Italian message.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name. Options may be written
// "--format csv" or "--format=csv".
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The usage text of --help, one option a line.
extern const char* const kUsageText;
// The line that follows a usage error's message, instead of the whole usage.
extern const char* const kUsageHint;

}  // namespace morfeta
