/*
 * Turns a music string into notes with their frequencies and times in seconds. parse() gives a
 * MacroReader a working copy of the carried state; the reader takes one command at a time, and
 * each command either appends a note or pause or changes that state for the commands after it. A
 * syntax error leaves by exception from any depth, carrying the offset where the trouble was
 * found, and the copy is then dropped.
 */
#include "sound/MusicMacro.h"

#include <cmath>
#include <optional>

#include "base/Capitals.h"

namespace morfeta {

MusicSyntaxError::MusicSyntaxError(const std::string& message, std::size_t position)
    : std::runtime_error(message + " at offset " + std::to_string(position)), position_(position) {}

double semitoneFrequency(int semitonesFromLowestC) {
  // The A of octave 2 sits 2 * 12 + 9 semitones above the C of octave 0.
  constexpr int kConcertA = 2 * 12 + 9;
  // Twelve semitones double the pitch: semitone 24, the C of octave 2, lies 9 below the A and
  // gives 440 * 2^(-9/12), about 261.6 Hz.
  return 440.0 * std::pow(2.0, (semitonesFromLowestC - kConcertA) / 12.0);
}

namespace {

constexpr int kMinTempo = 32;
constexpr int kMaxTempo = 255;
constexpr int kMaxLength = 64;
constexpr int kHighestNoteNumber = 84;

// Semitones of the note letters A to G above the C of their octave.
constexpr int kLetterSemitones[] = {9, 11, 0, 2, 4, 5, 7};

class MacroReader {
 public:
  // The state is held by reference, so commands change the caller's object as they are read, even
  // when a later one throws.
  MacroReader(std::string_view text, MusicMacroParser::State& state) : text_(text), state_(state) {}

  std::vector<MusicNote> readAll() {
    std::vector<MusicNote> notes;
    skipBlanks();
    while (!atEnd()) {
      readCommand(notes);
      skipBlanks();
    }
    return notes;
  }

 private:
  void readCommand(std::vector<MusicNote>& notes) {
    // Taken before the letter is consumed, so that errors point at the command itself and not at
    // its number.
    const std::size_t start = position_;
    const char command = capitalOf(take());
    switch (command) {
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G':
        notes.push_back(readNote(command));
        return;
      case 'N':
        notes.push_back(readNumberedNote(start));
        return;
      case 'P': {
        // The number must be consumed before the dots are looked for: at tempo 120, P4 lasts 0.5 s
        // and P4. lasts 0.75 s.
        const auto length = static_cast<int>(requireInRange(start, takeNumber(), 1, kMaxLength));
        notes.push_back(pause(dotted(noteSeconds(length))));
        return;
      }
      case 'L':
        state_.length = static_cast<int>(requireInRange(start, takeNumber(), 1, kMaxLength));
        return;
      case 'T':
        state_.tempo = static_cast<int>(requireInRange(start, takeNumber(), kMinTempo, kMaxTempo));
        return;
      case 'O':
        state_.octave =
            static_cast<int>(requireInRange(start, takeNumber(), MusicMacroParser::kLowestOctave,
                                            MusicMacroParser::kHighestOctave));
        return;
      case '>':
        // Unlike O with a number out of range, a step past the highest or lowest octave is no
        // error; the octave stays where it is.
        if (state_.octave < MusicMacroParser::kHighestOctave) ++state_.octave;
        return;
      case '<':
        if (state_.octave > MusicMacroParser::kLowestOctave) --state_.octave;
        return;
      case 'M':
        readMode(start);
        return;
      default:
        throw MusicSyntaxError("unknown music command", start);
    }
  }

  MusicNote readNote(char letter) {
    // The letter must be a capital A to G to stay inside the table. In octave 2, A gives 2 * 12 +
    // 9 = 33, which is 440 Hz. A sharp or flat may cross into the next octave, since the pitch is
    // worked out from the plain semitone count.
    int semitone = state_.octave * 12 + kLetterSemitones[letter - 'A'];
    if (!atEnd() && (peek() == '+' || peek() == '#')) {
      take();
      ++semitone;
    } else if (!atEnd() && peek() == '-') {
      take();
      --semitone;
    }
    // A length out of range is reported where the length starts, not at the note letter.
    const std::size_t lengthAt = position_;
    const double seconds = readLength(lengthAt, takeNumber()).value_or(noteSeconds(state_.length));
    return sounding(semitoneFrequency(semitone), seconds);
  }

  // N0 is a pause of the default length; N1 to N84 are the semitones from the
  // C of the lowest octave.
  MusicNote readNumberedNote(std::size_t start) {
    const long number = requireInRange(start, takeNumber(), 0, kHighestNoteNumber);
    const double seconds = dotted(noteSeconds(state_.length));
    if (number == 0) return pause(seconds);
    // N counts from 1 and semitones from 0, so N34 is semitone 33, the A of 440 Hz.
    return sounding(semitoneFrequency(static_cast<int>(number) - 1), seconds);
  }

  void readMode(std::size_t start) {
    if (atEnd()) throw MusicSyntaxError("incomplete music mode", start);
    // The mode letter must follow the M directly; a blank between them counts as an unknown mode.
    switch (capitalOf(take())) {
      case 'B':
        state_.background = true;
        return;
      case 'F':
        state_.background = false;
        return;
      case 'N':
        state_.articulation = MusicMacroParser::Articulation::kNormal;
        return;
      case 'L':
        state_.articulation = MusicMacroParser::Articulation::kLegato;
        return;
      case 'S':
        state_.articulation = MusicMacroParser::Articulation::kStaccato;
        return;
      default:
        throw MusicSyntaxError("unknown music mode", start);
    }
  }

  // The seconds of an explicit length with its dots, or nothing when the
  // default length applies (its dots are read all the same).
  std::optional<double> readLength(std::size_t at, std::optional<long> length) {
    if (!length) {
      skipBlanks();
      // Dots without a number lengthen the default: with L4 at tempo 120, "C." lasts 0.75 s.
      if (!atEnd() && peek() == '.') return dotted(noteSeconds(state_.length));
      return std::nullopt;
    }
    return dotted(noteSeconds(static_cast<int>(requireInRange(at, length, 1, kMaxLength))));
  }

  // Each dot lengthens the note by half of what it was before the dot.
  double dotted(double seconds) {
    // Blanks may stand before and between the dots. Two dots multiply by 2.25, so 0.5 s becomes
    // 1.125 s.
    for (skipBlanks(); !atEnd() && peek() == '.'; skipBlanks()) {
      take();
      seconds *= 1.5;
    }
    return seconds;
  }

  // A whole note is four quarters of 60 / tempo seconds each, hence 240. Both divisors are at
  // least 1, as their ranges were checked when they were read.
  double noteSeconds(int length) const { return 240.0 / state_.tempo / length; }

  MusicNote sounding(double frequency, double seconds) const {
    double share = 7.0 / 8.0;
    if (state_.articulation == MusicMacroParser::Articulation::kLegato) share = 1.0;
    if (state_.articulation == MusicMacroParser::Articulation::kStaccato) share = 3.0 / 4.0;
    // The silent part comes out of the note's own time, so articulation never shifts the notes
    // that follow. A normal note of 0.5 s sounds for 0.4375 s and is silent for 0.0625 s.
    return MusicNote{frequency, seconds * share, seconds * (1.0 - share)};
  }

  static MusicNote pause(double seconds) { return MusicNote{0.0, 0.0, seconds}; }

  std::optional<long> takeNumber() {
    skipBlanks();
    if (atEnd() || !std::isdigit(static_cast<unsigned char>(peek()))) return std::nullopt;
    long value = 0;
    while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek()))) {
      // Anything this long is out of every range; stop growing before overflow.
      const int digit = take() - '0';
      // The value never passes 999999; further digits are still consumed, so they are not taken
      // for commands.
      if (value < 100000) value = value * 10 + digit;
    }
    return value;
  }

  static long requireInRange(std::size_t at, std::optional<long> value, long low, long high) {
    if (!value) throw MusicSyntaxError("number expected", at);
    if (*value < low || *value > high) throw MusicSyntaxError("number out of range", at);
    return *value;
  }

  void skipBlanks() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t')) ++position_;
  }
  bool atEnd() const { return position_ >= text_.size(); }
  char peek() const { return text_[position_]; }
  char take() { return text_[position_++]; }

  std::string_view text_;
  MusicMacroParser::State& state_;
  std::size_t position_ = 0;
};

}  // namespace

std::vector<MusicNote> MusicMacroParser::parse(std::string_view music) {
  State next = state_;
  std::vector<MusicNote> notes = MacroReader(music, next).readAll();
  // Reached only when the whole string was understood.
  state_ = next;
  return notes;
}

}  // namespace morfeta
