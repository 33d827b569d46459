/*
 * Drives a program inside a private tmux server by running the tmux client once per command and
 * reading its output. Starting writes a configuration and a shell script into a temporary
 * directory, opens a session on that script and waits for the program's process id to appear in a
 * file. From then on keys go in and screens come out through tmux(), while the end of the program
 * is seen only through files the script leaves behind. The waits share one polling loop. Shutting
 * down stops the server first and removes the directory last.
 */
#include "support/Tmux.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace morfeta::testing {
namespace {

constexpr std::chrono::milliseconds kPollInterval{50};

// Makes one shell word of any text. A quote inside closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string shellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The tmux client's own environment: the test's, without what would
// leak the test runner's terminal into the program's (ncurses prefers
// LINES and COLUMNS to the real size).
std::vector<std::string> clientEnvironment() {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::string_view name = text.substr(0, text.find('='));
    // LC_ALL is dropped here because the loop's end adds its own value; two entries of one name
    // would leave it open which one counts.
    if (name == "LINES" || name == "COLUMNS" || name == "TMUX" || name == "TMUX_PANE" ||
        name == "LC_ALL") {
      continue;
    }
    result.emplace_back(text);
  }
  result.emplace_back("LC_ALL=C.UTF-8");
  return result;
}

struct RunResult {
  // Stays -1 unless the program exits by itself, so an end by signal also counts as a failure.
  int status = -1;
  std::string output;
};

// Runs tmux without a shell in between, so no argument is ever reparsed.
RunResult runProgram(const std::vector<std::string>& arguments,
                     const std::filesystem::path& errorFile) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in this order in the child: the write end must be copied to standard output
  // before the original descriptor is closed.
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);

  // argv and envp only point into `arguments` and `environment`, so both must stay alive and
  // unchanged until the spawn returns.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = clientEnvironment();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t child = -1;
  int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  // The parent's copy of the write end must be closed before reading starts; while it is open,
  // read would never report the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  RunResult result;
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(spawned));
  }
  // The output is drained before waiting for the child. The other way round, a child with more
  // output than the pipe holds would block and never end.
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got > 0) {
      result.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Gives exactly `rows` rows: surplus lines are dropped and absent ones are empty. "a\nb\n" with 3
// rows gives "a", "b" and "".
std::vector<std::string> splitRows(const std::string& text, int rows) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size() && static_cast<int>(result.size()) < rows) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  result.resize(static_cast<std::size_t>(rows));
  return result;
}

// Pads with blanks to `columns` characters (UTF-8 characters, not bytes).
void padRow(std::string& row, int columns) {
  int characters = 0;
  for (char c : row) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the two bytes of "à"
    // count as one.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  if (characters < columns) row.append(static_cast<std::size_t>(columns - characters), ' ');
}

// Tests the condition before the clock, so it is tried at least once even with a timeout of zero.
// An exception from the condition ends the wait and reaches the caller.
template <typename Condition>
bool pollUntil(Condition condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace

Tmux::Tmux(const std::filesystem::path& workingDirectory, Options options)
    : target_("morfeta"), columns_(options.columns), rows_(options.rows) {
  // mkdtemp replaces the X characters in this string, which is therefore the directory's name
  // afterwards.
  std::string pattern = "/tmp/morfeta-tmux-XXXXXX";  // short: socket paths are limited
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;

  try {
    start(workingDirectory, std::move(options));
  } catch (...) {
    // A constructor that throws gets no destructor call, so a server already started and the
    // directory must be cleared here.
    shutDown();
    throw;
  }
}

void Tmux::start(const std::filesystem::path& workingDirectory, Options options) {
  std::string program = options.program;
  if (program.empty()) {
    const char* fromEnvironment = std::getenv("MORFETA_BINARY");
    if (fromEnvironment == nullptr || *fromEnvironment == '\0') {
      throw std::runtime_error("MORFETA_BINARY is not set");
    }
    program = fromEnvironment;
  }
  Environment environment = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"TERM", "tmux-256color"}};
  // Assigning by name lets the caller's entries replace the three defaults.
  for (const auto& [name, value] : options.environment) environment[name] = value;

  // The server reads its configuration when the first command starts it, so the file must be
  // complete before new-session.
  std::ofstream(directory_ / "tmux.conf")
      << "set -g status off\n"
      << "set -g history-limit 0\n"
      << "set -g default-terminal " << shellQuote(environment["TERM"]) << "\n";

  // The inner shell writes its own id and then becomes the program, so
  // the recorded id is the program's.
  std::string pidFile = (directory_ / "pid").string();
  std::string statusFile = (directory_ / "status").string();
  // Inside the inner shell $0 is the id file and "$@" is the program with its arguments. Writing
  // to a .new name and renaming means a reader finds either no file or the whole id.
  std::string command = "sh -c 'echo $$ > \"$0.new\" && mv \"$0.new\" \"$0\" && exec \"$@\"' " +
                        shellQuote(pidFile) + " " + shellQuote(program);
  for (const std::string& argument : options.arguments) command += " " + shellQuote(argument);
  // The order in the script matters. The status is saved at once, since stty would overwrite $?.
  // The terminal mode is written before the status file, whose appearance announces the end, so
  // the mode is complete by then. The last sleep keeps the pane and its screen in place.
  std::ofstream(directory_ / "start")
      << "unset LINES COLUMNS TMUX TMUX_PANE\n"
      << command << "\n"
      << "status=$?\n"
      << "stty -a > " << shellQuote((directory_ / "mode").string()) << " 2>&1\n"
      << "echo $status > " << shellQuote(statusFile + ".new") << " && mv "
      << shellQuote(statusFile + ".new") << " " << shellQuote(statusFile) << "\n"
      << "exec sleep 2147483647\n";

  std::vector<std::string> arguments = {"new-session", "-d",
                                        "-s",          target_,
                                        "-x",          std::to_string(columns_),
                                        "-y",          std::to_string(rows_),
                                        "-c",          workingDirectory.string()};
  // The variables are given to the session itself with -e, as the client's environment is not the
  // one meant for the program.
  for (const auto& [name, value] : environment) {
    arguments.push_back("-e");
    arguments.push_back(name + "=" + value);
  }
  arguments.push_back("sh " + shellQuote((directory_ / "start").string()));
  tmux(arguments);

  // new-session -d returns without waiting for the script, so the id file may not exist yet; an
  // absent file reads as empty text and is polled again.
  bool started = pollUntil(
      [&] {
        std::string text = readWholeFile(pidFile);
        if (text.empty()) return false;
        pid_ = static_cast<pid_t>(std::stol(text));
        return true;
      },
      kDefaultTimeout);
  if (!started) throw std::runtime_error("the program did not start in tmux");
}

Tmux::~Tmux() { shutDown(); }

namespace {

// False once the process has ended, also when nothing reaps it (a
// container's first process may not) and it stays a zombie.
bool processRunning(pid_t pid) {
  // The state letter follows the name in parentheses. The name may itself hold blanks or
  // parentheses, so the last ')' is the one that counts: in "1234 (tmux: server) S 1" the letter
  // two places after it is S.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace

void Tmux::shutDown() noexcept {
  pid_t server = 0;
  try {
    if (!closed_) {
      // The server's id has to be asked for before it is killed, as nothing could answer
      // afterwards. If no server ever started, this throws, `server` stays 0 and the wait below is
      // skipped.
      server = static_cast<pid_t>(std::stol(tmux({"display-message", "-p", "#{pid}"})));
      tmux({"kill-server"});
    }
  } catch (...) {
    // Already gone: nothing left to stop.
  }
  closed_ = true;
  // The directory is removed once the server has ended, or its files could
  // vanish under it. The server does not remove its socket on the way out,
  // so its process is what is waited for.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // The wait is bounded by the deadline, so a server that hangs delays a test by about two seconds
  // at most.
  while (server > 0 && processRunning(server) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The overload with an error code is used because nothing may be thrown from here. After three
  // failed attempts the directory is left behind silently.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
    if (!error) return;
  }
}

// Every command goes through the same socket and so reaches this object's own server. A nonzero
// status becomes an exception carrying what tmux wrote to its error file; otherwise the output is
// returned with its final line feed.
std::string Tmux::tmux(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"tmux", "-S", (directory_ / "socket").string(), "-f",
                                      (directory_ / "tmux.conf").string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::filesystem::path errorFile = directory_ / "tmux-errors";
  RunResult result = runProgram(command, errorFile);
  if (result.status != 0) {
    throw std::runtime_error("tmux " + arguments.front() + " failed: " + readWholeFile(errorFile));
  }
  return result.output;
}

void Tmux::type(std::string_view text) {
  // tmux takes commands of a limited size: long texts go in pieces, each
  // ending between two UTF-8 characters.
  constexpr std::size_t kPiece = 2048;
  while (!text.empty()) {
    std::size_t length = std::min(text.size(), kPiece);
    // Steps back while the next piece would begin inside a character. If "à" occupies bytes 2047
    // and 2048, the length drops from 2048 to 2047 and the whole character goes into the next
    // piece.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
      --length;
    }
    // With -l the word Enter is typed as five letters, not pressed as a key, and -- keeps a text
    // that begins with a dash from being taken for an option.
    tmux({"send-keys", "-t", target_, "-l", "--", std::string(text.substr(0, length))});
    text.remove_prefix(length);
  }
}

void Tmux::press(std::string_view keyName) {
  tmux({"send-keys", "-t", target_, std::string(keyName)});
}

void Tmux::paste(std::string_view text) {
  // -r: line feeds stay line feeds.
  pasteBuffer(text, "-r");
}

void Tmux::pasteBracketed(std::string_view text) { pasteBuffer(text, "-p"); }

void Tmux::pasteBuffer(std::string_view text, const std::string& option) {
  // Through a file: a command line could not hold a long text.
  std::filesystem::path file = directory_ / "paste";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before tmux loads it.
  std::ofstream(file, std::ios::binary) << text;
  tmux({"load-buffer", "-b", "morfeta", file.string()});
  // -d deletes the buffer after use, so nothing of one paste is left for the next.
  tmux({"paste-buffer", "-d", option, "-b", "morfeta", "-t", target_});
}

void Tmux::writeToTerminal(std::string_view bytes) const {
  // The bytes go straight to the pane's terminal device, so they appear on the screen without the
  // program knowing of them.
  std::string device = format("#{pane_tty}");
  std::ofstream(device, std::ios::binary) << bytes;
}

std::vector<std::string> Tmux::screen() const {
  // -N keeps trailing blanks that tmux would otherwise trim; rows still too short are padded
  // below, so substr at a fixed column works on every row.
  std::vector<std::string> rows =
      splitRows(tmux({"capture-pane", "-p", "-N", "-t", target_}), rows_);
  for (std::string& row : rows) padRow(row, columns_);
  return rows;
}

// Takes a new capture each time, so two calls may see different screens. A row outside the screen,
// 0 included, throws std::out_of_range.
std::string Tmux::row(int row) const { return screen().at(static_cast<std::size_t>(row - 1)); }

std::vector<std::string> Tmux::screenWithColours() const {
  // These rows are not padded: the characters of the escapes would be counted as visible ones.
  return splitRows(tmux({"capture-pane", "-p", "-N", "-e", "-t", target_}), rows_);
}

std::pair<int, int> Tmux::cursor() const {
  std::istringstream text(
      tmux({"display-message", "-p", "-t", target_, "#{cursor_y} #{cursor_x}"}));
  int row = 0;
  int column = 0;
  text >> row >> column;
  // tmux counts from 0, so an answer of "2 33" becomes row 3, column 34.
  return {row + 1, column + 1};
}

std::string Tmux::format(std::string_view text) const {
  std::string value = tmux({"display-message", "-p", "-t", target_, std::string(text)});
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

std::string Tmux::dump() const {
  std::string text = "+" + std::string(static_cast<std::size_t>(columns_), '-') + "+\n";
  std::string frame = text;
  for (const std::string& row : screen()) text += "|" + row + "|\n";
  // The leading line feed puts the frame on a line of its own, below the text of the failure
  // message.
  return "\n" + text + frame;
}

bool Tmux::waitFor(std::string_view text, std::chrono::milliseconds timeout) const {
  return waitUntil(
      [&](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
          // Each row is searched by itself, so a text that wraps onto the next row is not found.
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

bool Tmux::waitForAbsence(std::string_view text, std::chrono::milliseconds timeout) const {
  return waitUntil(
      [&](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
          if (row.find(text) != std::string::npos) return false;
        }
        return true;
      },
      timeout);
}

bool Tmux::waitUntil(const std::function<bool(const std::vector<std::string>&)>& condition,
                     std::chrono::milliseconds timeout) const {
  // Each poll captures the screen anew; the condition never sees an old one.
  return pollUntil([&] { return condition(screen()); }, timeout);
}

bool Tmux::fullScreen() const {
  return tmux({"display-message", "-p", "-t", target_, "#{alternate_on}"}).starts_with("1");
}

std::string Tmux::terminalModeAfterExit() const {
  // Empty while the program still runs.
  return exited() ? readWholeFile(directory_ / "mode") : std::string();
}

bool Tmux::exited() const { return std::filesystem::exists(directory_ / "status"); }

std::optional<int> Tmux::waitForExit(std::chrono::milliseconds timeout) const {
  if (!pollUntil([&] { return exited(); }, timeout)) return std::nullopt;
  // The status file appears by renaming, so once it exists its number is complete.
  return std::stoi(readWholeFile(directory_ / "status"));
}

void Tmux::kill(int signal) const {
  // The check on pid_ matters because kill with -1 would signal every process the user may reach.
  // After the exit the id may belong to another process.
  if (pid_ > 0 && !exited()) ::kill(pid_, signal);
}

void Tmux::resize(int columns, int rows) {
  tmux({"resize-window", "-t", target_, "-x", std::to_string(columns), "-y", std::to_string(rows)});
  // The sizes change only after tmux has accepted them, since screen() splits and pads by them.
  columns_ = columns;
  rows_ = rows;
}

void Tmux::closeTerminal() {
  tmux({"kill-server"});
  // Tells shutDown() that there is no server left to ask or stop, only the directory to remove.
  closed_ = true;
}

}  // namespace morfeta::testing
