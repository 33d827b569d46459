#include "menu/CreditsScreen.h"

#include <array>

#include "screens/Session.h"

namespace morfeta {
namespace {

struct TunePart {
  int step;
  const char* music;
};

// Tempo, octave, length and background mode carry over from part to part,
// so only the first part sets them.
constexpr std::array<TunePart, 4> kTune{{
    {1, "MBT150L8O2DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B"},
    {10, ">C+P8DEP8<ADP8>FL4AL8GFP8AL4>CL8<A+AP8>CL4EL8DC+<A+AG"},
    {20, "FE<DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B>C+P8DE"},
    {30, "P4FP8AL4>CL8<A+AGFD+GA+DC+DEP8FL4E.L8D"},
}};

void writeAt(TextScreen& screen, int row, int column, const char* text) {
  screen.locate(row, column);
  screen.printText(text);
}

}  // namespace

void CreditsScreen(Session& session) {
  TextScreen& screen = session.screen();
  Console& console = session.console;

  screen.setColours(kPlainText);
  screen.clear();
  screen.setColours(13, 0);
  writeAt(screen, 5, 32, credits::kMaker);
  writeAt(screen, 7, 28, credits::kMakerFullName);
  writeAt(screen, 9, 26, credits::kTagline);
  screen.setColours(kBrightText);
  writeAt(screen, 17, 32, credits::kAuthor);
  writeAt(screen, 19, 22, credits::kAddress);
  writeAt(screen, 21, 30, credits::kTelephone);

  screen.setColours(kYellowText);
  std::size_t nextPart = 0;
  for (int step = 1; step <= credits::kSteps; ++step) {
    if (nextPart < kTune.size() && kTune[nextPart].step == step) {
      session.sound.play(kTune[nextPart].music);
      ++nextPart;
    }
    // The leading blank of the humped frame wipes the column the figure leaves.
    // A key ends the credits in the pause it comes in.
    writeAt(screen, 13, step + 20, credits::kStretchedFrame);
    if (console.pauseForKey(credits::kFramePause)) break;
    writeAt(screen, 13, step + 20, credits::kHumpedFrame);
    if (console.pauseForKey(credits::kFramePause)) break;
  }

  screen.setColours(kPlainText);
  screen.clear();
}

}  // namespace morfeta
