#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morfeta {

// One note or pause of a music string: the tone sounds for soundingSeconds,
// then silence follows for silentSeconds. A pause has frequency 0.
struct MusicNote {
  double frequencyHz = 0;
  double soundingSeconds = 0;
  double silentSeconds = 0;

  double seconds() const { return soundingSeconds + silentSeconds; }
};

// A music string that cannot be played; `position` is the offset of the
// character that could not be understood.
class MusicSyntaxError : public std::runtime_error {
 public:
  MusicSyntaxError(const std::string& message, std::size_t position);
  std::size_t position() const { return position_; }

 private:
  std::size_t position_;
};

// Turns strings of music macro language into notes. Tempo, octave, default
// length, articulation and background mode carry over from one string to the
// next, so one parser serves a whole tune.
//
// Octaves run from 0 to 6 and change at C; octave 2 starts at middle C and
// holds the A of 440 Hz.
class MusicMacroParser {
 public:
  enum class Articulation { kNormal, kLegato, kStaccato };

  static constexpr int kLowestOctave = 0;
  static constexpr int kHighestOctave = 6;

  // Throws MusicSyntaxError and leaves the carried state as it was when the
  // string holds anything it does not understand.
  std::vector<MusicNote> parse(std::string_view music);

  int tempo() const { return state_.tempo; }
  int octave() const { return state_.octave; }
  int defaultLength() const { return state_.length; }
  Articulation articulation() const { return state_.articulation; }
  bool background() const { return state_.background; }

  struct State {
    int tempo = 120;  // quarter notes per minute
    int octave = 2;
    int length = 4;  // 4 a quarter, 8 an eighth
    Articulation articulation = Articulation::kNormal;
    bool background = false;
  };

 private:
  State state_;
};

// The pitch of a semitone counted from the C of octave 0.
double semitoneFrequency(int semitonesFromLowestC);

}  // namespace morfeta
