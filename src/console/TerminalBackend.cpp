#include "console/TerminalBackend.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Cp437.h"
#include "console/KeyDecoder.h"
#include "console/TerminalDescription.h"
#include "console/TerminalPalette.h"

namespace morfeta {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Every dialogue fits in rows 1 to 24; row 25 is drawn when there is room.
constexpr int kMinimumRows = TextScreen::kScrollRows;
constexpr int kMinimumColumns = TextScreen::kColumns;
constexpr std::string_view kEnlargeMessage = "Allargare la finestra ad almeno 80 x 24";

// Esc alone is told from the start of a key's sequence by this pause.
constexpr int kEscapeDelayMilliseconds = 30;
// A polling loop reads the terminal at most this often, and shows the
// screen at most about 30 times a second.
constexpr auto kReadInterval = std::chrono::milliseconds(4);
constexpr auto kPresentInterval = std::chrono::milliseconds(33);
// A scan polls once per note, millions of times a second: reading the clock
// each time would cost more than the scan. While no key waits, the clock is
// read only every so many polls, that number fitted to the polling rate so
// that the polls between two reads of the clock take about one read
// interval. A slow poller (an animation) reads it at every poll.
constexpr int kMostPollsPerClockRead = 1024;
// Bounds one read, so endless input cannot hold the program up.
constexpr int kMaxUnitsPerRead = 8192;
// Beyond this the user is not typing: the keys are dropped.
constexpr std::size_t kMaxBufferedKeys = 1u << 20;
// A blocked wait looks at its flags at least this often, whatever happens.
constexpr int kWaitTimeoutMilliseconds = 500;
// Readable but nothing read this many times in a row: the terminal is gone.
constexpr int kEmptyReadsForClosed = 3;

// A paste whose closing bracket has not come after this long is over.
constexpr auto kPasteSilence = std::chrono::milliseconds(1000);

// The terminal's own keys, whatever its settings: none reaches a dialogue.
constexpr std::uint8_t kInterruptKey = 3;  // Ctrl+C
constexpr std::uint8_t kRedrawKey = 12;    // Ctrl+L
constexpr std::uint8_t kSuspendKey = 26;   // Ctrl+Z

// Pasted text comes between brackets, so that it answers no question.
constexpr const char* kPasteBracketsOn = "\033[?2004h";
constexpr const char* kPasteBracketsOff = "\033[?2004l";

constexpr std::array<int, 6> kHandledSignals = {SIGHUP,   SIGTERM, SIGINT,
                                                SIGWINCH, SIGTSTP, SIGCONT};

// Written by the signal handler; read by the keyboard reads.
volatile std::sig_atomic_t interruptSignal = 0;
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t suspendPending = 0;
volatile std::sig_atomic_t redrawPending = 0;
int wakePipe[2] = {-1, -1};

// Straight to the terminal, past the library's buffered output: only at
// moments when the library has nothing left to send.
void sendToTerminal(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Signals that leave the program running.
bool endsNothing(int signal) {
  return signal == SIGWINCH || signal == SIGTSTP || signal == SIGCONT;
}

void onSignal(int signal) {
  int savedErrno = errno;
  if (signal == SIGWINCH) {
    resizePending = 1;
  } else if (signal == SIGTSTP) {
    suspendPending = 1;
  } else if (signal == SIGCONT) {
    // Continued after a stop that was not ours: the screen may be spoilt.
    redrawPending = 1;
  } else if (interruptSignal == 0) {
    interruptSignal = signal;
  }
  if (wakePipe[1] >= 0) {
    char byte = 0;
    [[maybe_unused]] ssize_t ignored = ::write(wakePipe[1], &byte, 1);
  }
  errno = savedErrno;
}

void drainWakePipe() {
  char bytes[64];
  while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool localeIsUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// The screen's glyphs need a UTF-8 terminal; only the character type is
// taken from the environment, so numbers never get a decimal comma.
void chooseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (!localeIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Colours off on request, by the common convention: NO_COLOR set and not empty.
bool coloursRefused() {
  const char* request = std::getenv("NO_COLOR");
  return request != nullptr && *request != '\0';
}

// What mends a terminal type that the terminal database does not know.
constexpr const char* kMissingDescriptionHint =
    "manca in terminfo: installare ncurses-term o usare TERM=xterm-256color";

}  // namespace

struct TerminalBackend::State {
  SCREEN* terminal = nullptr;
  bool active = false;
  ColourDepth depth = ColourDepth::kNone;
  KeyDecoder decoder;
  std::deque<Key> keys;
  int emptyReads = 0;
  bool terminalReadable = false;
  SteadyClock::time_point lastInput{};

  // What the terminal shows, to send only what changed.
  std::array<Cell, TextScreen::kRows * TextScreen::kColumns> drawn{};
  const TextScreen* drawnScreen = nullptr;
  std::uint64_t drawnRevision = 0;
  std::pair<int, int> drawnCursor = {0, 0};
  bool drawnCursorVisible = false;
  bool redrawAll = true;
  bool showingEnlargeMessage = false;

  SteadyClock::time_point lastRead{};
  SteadyClock::time_point lastPresent{};
  SteadyClock::time_point lastClockRead{};
  int pollsPerClockRead = 1;
  int pollsUntilClockRead = 0;

  std::array<struct sigaction, kHandledSignals.size()> previousActions{};

  void enter();
  void leave();
  void setUpKeyboardMode() const;
  // Stops the program as the suspend key asked, the terminal restored
  // meanwhile; the screen is drawn whole when it continues.
  void suspend();
  void redrawWhole();
  void takeSignalRequests();
  void installSignalHandlers();
  void restoreSignalHandlers();
  void setUpColours();

  bool tooSmall() const { return LINES < kMinimumRows || COLS < kMinimumColumns; }
  void throwIfInterrupted() const {
    if (interruptSignal != 0) throw ProgramInterrupted(interruptSignal);
  }
  // The hang-up signal may still be on its way: the end is the same.
  [[noreturn]] void terminalClosed() const {
    if (interruptSignal == 0) interruptSignal = SIGHUP;
    throw ProgramInterrupted(SIGHUP);
  }
  void applyResize();
  int readTerminal();
  void waitForInput(int timeout);
  void readAfterWait();
  void present(const TextScreen& screen);
  bool clockReadDue();
  // After a wait the next poll reads the clock at once.
  void restartPollCount() {
    pollsPerClockRead = 1;
    pollsUntilClockRead = 0;
  }
  void drawCell(int row, int column, const Cell& cell) const;
  void showEnlargeMessage() const;
};

namespace {

// The terminal that is on now, for the safety net on unusual ways out
// (an exception nobody caught, exit() from anywhere).
void* activeTerminal = nullptr;
void (*leaveActive)(void*) = nullptr;
std::terminate_handler previousTerminate = nullptr;

void leaveActiveTerminal() {
  if (activeTerminal != nullptr) leaveActive(activeTerminal);
}

[[noreturn]] void onTerminate() {
  leaveActiveTerminal();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

// A crash must not leave the terminal in raw mode on the full screen
// either: the handler puts back the terminal's mode and screen with calls
// that are safe in a signal handler, then lets the signal take its course
// (to the handler that was there before, a sanitizer's for instance).
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, kCrashSignals.size()> previousCrashActions{};
volatile std::sig_atomic_t restoreOnCrash = 0;
struct termios originalMode {};
std::array<char, 256> leaveSequence{};
std::size_t leaveSequenceLength = 0;

void onCrash(int signal, siginfo_t* info, void* context) {
  if (restoreOnCrash != 0) {
    restoreOnCrash = 0;
    [[maybe_unused]] ssize_t ignored =
        ::write(STDOUT_FILENO, leaveSequence.data(), leaveSequenceLength);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &originalMode);
  }
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    if (kCrashSignals[i] != signal) continue;
    const struct sigaction& previous = previousCrashActions[i];
    ::sigaction(signal, &previous, nullptr);
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
      previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal);
    } else {
      ::signal(signal, SIG_DFL);
      ::raise(signal);  // delivered, by default, once this handler returns
    }
    return;
  }
}

// What ending the full screen sends, kept ready for the crash handler.
void prepareCrashRestore() {
  leaveSequenceLength = 0;
  for (const char* capability : {"rmcup", "cnorm", "sgr0", "paste"}) {
    const char* text =
        std::strcmp(capability, "paste") == 0 ? kPasteBracketsOff : ::tigetstr(capability);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) continue;
    std::size_t length = std::strlen(text);
    if (leaveSequenceLength + length > leaveSequence.size()) break;
    std::memcpy(leaveSequence.data() + leaveSequenceLength, text, length);
    leaveSequenceLength += length;
  }
}

void installSafetyNet() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(leaveActiveTerminal);
  previousTerminate = std::set_terminate(onTerminate);
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    ::sigaction(kCrashSignals[i], &action, &previousCrashActions[i]);
  }
}

}  // namespace

void TerminalBackend::State::enter() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw std::runtime_error("serve un terminale");
  }
  chooseUtf8Locale();
  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  interruptSignal = 0;
  resizePending = 0;
  // Installed before the library starts, so that it leaves these signals
  // to us (it would otherwise end the program on SIGINT and SIGTERM).
  installSignalHandlers();
  bool haveOriginalMode = ::tcgetattr(STDIN_FILENO, &originalMode) == 0;
  // Keys held with modifiers are decoded here from their sequences, the
  // same for every terminal, so the library keeps to the standard keys.
  ::use_extended_names(FALSE);
  const char* type = std::getenv("TERM");
  const bool named = type != nullptr && *type != '\0';
  // Asked first: the library cannot start without a description, and
  // failing it keeps memory it never frees.
  const bool described = named && terminalIsDescribed(type);
  if (described) terminal = ::newterm(nullptr, stdout, stdin);
  // A terminal that cannot place its cursor cannot show a screen.
  const char* cursorAddress = terminal != nullptr ? ::tigetstr("cup") : nullptr;
  if (cursorAddress == nullptr || cursorAddress == reinterpret_cast<char*>(-1)) {
    if (terminal != nullptr) {
      ::endwin();
      ::delscreen(terminal);
      terminal = nullptr;
    }
    restoreSignalHandlers();
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    throw TerminalUnusable(
        std::string("terminale non utilizzabile: ") + (named ? type : "TERM non impostato"),
        named && !described ? kMissingDescriptionHint : "");
  }
  active = true;
  activeTerminal = this;
  leaveActive = [](void* state) { static_cast<State*>(state)->leave(); };
  installSafetyNet();
  prepareCrashRestore();
  restoreOnCrash = haveOriginalMode ? 1 : 0;

  setUpKeyboardMode();
  ::noecho();
  ::nonl();
  ::intrflush(stdscr, FALSE);
  ::keypad(stdscr, TRUE);
  ::meta(stdscr, TRUE);
  ::nodelay(stdscr, TRUE);
  ::set_escdelay(kEscapeDelayMilliseconds);
  // The library would otherwise look for typed keys in the middle of an
  // update and leave it unfinished when it saw one.
  ::typeahead(-1);
  // Every dialogue draws its own cursor mark or highlight.
  ::curs_set(0);
  setUpColours();
  sendToTerminal(kPasteBracketsOn);  // nothing drawn yet
}

// Every key reaches the program, flow control (Ctrl+S, Ctrl+Q) included,
// except the terminal's interrupt and suspend keys, which keep their
// signals. The quit key stays an ordinary key, as before: it would end the
// program with a core dump and the terminal left in full-screen mode.
void TerminalBackend::State::setUpKeyboardMode() const {
  ::raw();
  struct termios mode {};
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) return;
  mode.c_lflag |= ISIG;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  ::def_prog_mode();
}

void TerminalBackend::State::suspend() {
  suspendPending = 0;
  ::curs_set(1);
  ::endwin();
  sendToTerminal(kPasteBracketsOff);
  const std::sig_atomic_t restoring = restoreOnCrash;
  restoreOnCrash = 0;
  // The stop itself is the default one, so that the shell sees its job
  // stopped; where no shell could continue it (an orphaned process group)
  // the system ignores it and the program goes on.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigemptyset(&standard.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &standard, &ours);
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &ours, nullptr);
  suspendPending = 0;  // a second Ctrl+Z before the stop asked the same
  restoreOnCrash = restoring;
  ::reset_prog_mode();
  sendToTerminal(kPasteBracketsOn);  // before the screen is drawn again
  // The window may have changed while stopped.
  resizePending = 1;
  redrawWhole();
}

void TerminalBackend::State::redrawWhole() {
  redrawPending = 0;
  ::clearok(curscr, TRUE);
  redrawAll = true;
}

void TerminalBackend::State::takeSignalRequests() {
  if (suspendPending != 0) suspend();
  if (redrawPending != 0) redrawWhole();
}

void TerminalBackend::State::setUpColours() {
  if (coloursRefused()) {
    depth = ColourDepth::kNone;
    return;
  }
  if (::has_colors()) ::start_color();
  depth = chooseColourDepth(::has_colors(), COLORS, COLOR_PAIRS);
  for (const ColourPair& pair : colourPairs(depth)) {
    ::init_pair(pair.number, pair.foreground, pair.background);
  }
}

void TerminalBackend::State::leave() {
  if (!active) return;
  active = false;
  if (activeTerminal == this) activeTerminal = nullptr;
  restoreOnCrash = 0;
  ::curs_set(1);
  ::endwin();
  sendToTerminal(kPasteBracketsOff);
  restoreSignalHandlers();
  ::close(wakePipe[0]);
  ::close(wakePipe[1]);
  wakePipe[0] = wakePipe[1] = -1;
}

void TerminalBackend::State::installSignalHandlers() {
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocked wait must wake up.
    action.sa_flags = 0;
    ::sigaction(kHandledSignals[i], &action, &previousActions[i]);
  }
}

void TerminalBackend::State::restoreSignalHandlers() {
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    if (interruptSignal != 0 && !endsNothing(kHandledSignals[i])) {
      // Already asked to end: a second hang-up (the terminal's session
      // ending goes on sending them) must not cut the orderly end short.
      ::signal(kHandledSignals[i], SIG_IGN);
    } else {
      ::sigaction(kHandledSignals[i], &previousActions[i], nullptr);
    }
  }
}

void TerminalBackend::State::applyResize() {
  if (resizePending == 0) return;
  resizePending = 0;
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    ::resizeterm(size.ws_row, size.ws_col);
  }
  redrawAll = true;
}

// Takes what the terminal has typed into the key buffer; gives how many
// units of input came. Keys typed while the window is too small are dropped.
int TerminalBackend::State::readTerminal() {
  lastRead = SteadyClock::now();
  std::deque<Key> incoming;
  int units = 0;
  while (units < kMaxUnitsPerRead) {
    int input = ::wgetch(stdscr);
    if (input == ERR) {
      decoder.endOfInput(incoming);
      break;
    }
    ++units;
    if (input == KEY_RESIZE) {
      redrawAll = true;
      continue;
    }
    decoder.feed(input, incoming);
  }
  if (units > 0) {
    lastInput = lastRead;
  } else if (decoder.inPaste() && lastRead - lastInput >= kPasteSilence) {
    decoder.endPaste(incoming);
  }
  for (const Key& key : incoming) {
    if (!key.extended() && key.scan == 0) {
      // The terminal's own keys, when they come as bytes (the terminal
      // maps its signals to other keys, or they were pasted).
      if (key.code == kRedrawKey) redrawWhole();
      if (key.code == kRedrawKey || key.code == kInterruptKey || key.code == kSuspendKey) continue;
    }
    if (!tooSmall() && keys.size() < kMaxBufferedKeys) keys.push_back(key);
  }
  return units;
}

// Blocks until the terminal has input, a signal came, or `timeout`
// milliseconds passed.
void TerminalBackend::State::waitForInput(int timeout) {
  std::array<pollfd, 2> watched = {pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{wakePipe[0], POLLIN, 0}};
  int ready = ::poll(watched.data(), watched.size(), timeout);
  if (ready <= 0) return;  // a signal or the timeout: the caller looks again
  if (watched[1].revents != 0) drainWakePipe();
  short terminalEvents = watched[0].revents;
  if ((terminalEvents & (POLLHUP | POLLERR | POLLNVAL)) != 0) terminalClosed();
  terminalReadable = (terminalEvents & POLLIN) != 0;
}

// Reads what came after a wait; readable yet nothing to read, again and
// again, is the end of the input.
void TerminalBackend::State::readAfterWait() {
  int units = readTerminal();
  if (!terminalReadable) return;
  terminalReadable = false;
  if (units > 0) {
    emptyReads = 0;
  } else if (++emptyReads >= kEmptyReadsForClosed) {
    terminalClosed();
  }
}

void TerminalBackend::State::present(const TextScreen& screen) {
  if (!active) return;
  lastPresent = SteadyClock::now();
  applyResize();
  if (tooSmall()) {
    if (!showingEnlargeMessage || redrawAll) {
      showEnlargeMessage();
      showingEnlargeMessage = true;
      redrawAll = false;
    }
    return;
  }
  if (showingEnlargeMessage) {
    showingEnlargeMessage = false;
    redrawAll = true;
  }
  bool all = redrawAll || drawnScreen != &screen;
  int rows = std::min(LINES, TextScreen::kRows);
  // The terminal's cursor, hidden, stands where the print cursor is, so
  // it is in the same place after any redraw.
  std::pair<int, int> cursor = {std::min(screen.row(), rows),
                                std::min(screen.column(), TextScreen::kColumns)};
  if (!all && screen.revision() == drawnRevision && cursor == drawnCursor &&
      screen.cursorVisible() == drawnCursorVisible) {
    return;
  }
  if (all || screen.cursorVisible() != drawnCursorVisible) {
    ::curs_set(screen.cursorVisible() ? 1 : 0);
    drawnCursorVisible = screen.cursorVisible();
  }
  if (all) ::werase(stdscr);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      Cell& shown = drawn[static_cast<std::size_t>((row - 1) * TextScreen::kColumns + column - 1)];
      if (!all && shown == cell) continue;
      drawCell(row, column, cell);
      shown = cell;
    }
  }
  ::wmove(stdscr, cursor.first - 1, cursor.second - 1);
  drawnScreen = &screen;
  drawnRevision = screen.revision();
  drawnCursor = cursor;
  redrawAll = false;
  ::wnoutrefresh(stdscr);
  ::doupdate();
}

void TerminalBackend::State::drawCell(int row, int column, const Cell& cell) const {
  // Every code goes through its glyph: a stored control byte never
  // reaches the terminal.
  wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.character)), L'\0'};
  CellStyle style = cellStyle(depth, cell.attribute);
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.reverse) attributes |= A_REVERSE;
  cchar_t shown;
  ::setcchar(&shown, glyph, attributes, style.pair, nullptr);
  // The bottom right cell reports an error because the cursor cannot move
  // on from it; the cell is drawn all the same.
  mvwadd_wch(stdscr, row - 1, column - 1, &shown);
}

void TerminalBackend::State::showEnlargeMessage() const {
  ::werase(stdscr);
  // Centred; on a very narrow window broken between words.
  std::vector<std::string_view> lines;
  std::string_view rest = kEnlargeMessage;
  while (!rest.empty()) {
    std::size_t length = rest.size();
    if (static_cast<int>(length) > COLS) {
      std::size_t blank = rest.rfind(' ', static_cast<std::size_t>(std::max(COLS, 1)));
      length =
          blank == std::string_view::npos || blank == 0 ? static_cast<std::size_t>(COLS) : blank;
    }
    lines.push_back(rest.substr(0, length));
    rest.remove_prefix(std::min(rest.size(), length));
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int width = static_cast<int>(lines[i].size());
    mvwaddnstr(stdscr, top + static_cast<int>(i), std::max(0, (COLS - width) / 2), lines[i].data(),
               width);
  }
  ::wnoutrefresh(stdscr);
  ::doupdate();
}

TerminalBackend::TerminalBackend() : state_(std::make_unique<State>()) { state_->enter(); }

TerminalBackend::~TerminalBackend() {
  leave();
  if (state_->terminal != nullptr) ::delscreen(state_->terminal);
}

void TerminalBackend::leave() { state_->leave(); }

void TerminalBackend::throwIfAskedToEnd() const { state_->throwIfInterrupted(); }

void TerminalBackend::present(const TextScreen& screen) {
  state_->present(screen);
  state_->restartPollCount();
  quietPolls_ = 0;
}

// The terminal's own wait stands in for the clock's sleep: it ends as soon
// as a key comes.
void TerminalBackend::pauseUnlessKey(const TextScreen& screen, Clock&, double seconds) {
  State& state = *state_;
  if (!state.active) throw ProgramInterrupted(SIGHUP);
  present(screen);
  const SteadyClock::time_point end =
      SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                               std::chrono::duration<double>(std::max(0.0, seconds)));
  for (;;) {
    state.throwIfInterrupted();
    state.takeSignalRequests();
    if (!state.keys.empty()) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - SteadyClock::now());
    if (left.count() <= 0) return;
    state.waitForInput(static_cast<int>(left.count()));
    state.readAfterWait();
  }
}

Key TerminalBackend::waitKey(const TextScreen& screen) {
  State& state = *state_;
  if (!state.active) throw ProgramInterrupted(SIGHUP);
  state.restartPollCount();
  quietPolls_ = 0;
  for (;;) {
    state.throwIfInterrupted();
    state.takeSignalRequests();
    // Read before a pending resize is taken in: keys typed into a window
    // too small are dropped even when the window grew right after.
    if (state.keys.empty() || state.tooSmall()) state.readAfterWait();
    // While a paste is being taken in, a screen drawn for each key would
    // be overdrawn before anyone saw it: it is shown when the keys run
    // out, and now and then meanwhile.
    const bool moreWaiting = !state.tooSmall() && state.keys.size() > 1;
    if (!moreWaiting || SteadyClock::now() - state.lastPresent >= kPresentInterval) {
      state.present(screen);
    }
    if (!state.tooSmall() && !state.keys.empty()) {
      Key key = state.keys.front();
      state.keys.pop_front();
      return key;
    }
    state.waitForInput(kWaitTimeoutMilliseconds);
  }
}

// Counts the polls down to the next read of the clock; at each read, halves
// or doubles the count so that it spans about one read interval.
bool TerminalBackend::State::clockReadDue() {
  if (--pollsUntilClockRead > 0) return false;
  const SteadyClock::time_point now = SteadyClock::now();
  const auto spanned = now - lastClockRead;
  if (spanned > kReadInterval) {
    pollsPerClockRead = std::max(1, pollsPerClockRead / 2);
  } else if (spanned < kReadInterval / 2) {
    pollsPerClockRead = std::min(kMostPollsPerClockRead, pollsPerClockRead * 2);
  }
  pollsUntilClockRead = pollsPerClockRead;
  lastClockRead = now;
  return true;
}

std::optional<Key> TerminalBackend::pollKey(const TextScreen& screen, HeldDrawing* held) {
  State& state = *state_;
  if (!state.active) throw ProgramInterrupted(SIGHUP);
  state.throwIfInterrupted();
  state.takeSignalRequests();
  if (state.clockReadDue()) {
    const SteadyClock::time_point now = state.lastClockRead;
    if (state.keys.empty() && now - state.lastRead >= kReadInterval) {
      state.waitForInput(0);
      state.readAfterWait();
    }
    if (now - state.lastPresent >= kPresentInterval) {
      if (held != nullptr) held->drawNow();
      state.present(screen);
    }
  }
  if (state.keys.empty() || state.tooSmall()) {
    // Up to the next read of the clock nothing is read or shown: the
    // console answers those polls itself.
    quietPolls_ = state.pollsUntilClockRead - 1;
    state.pollsUntilClockRead = 1;
    return std::nullopt;
  }
  Key key = state.keys.front();
  state.keys.pop_front();
  return key;
}

}  // namespace morfeta
