#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/CreditsScreen.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::SessionFixture;

// Notes every tune part with the time it was started.
class RecordingSound final : public Sound {
 public:
  explicit RecordingSound(const FakeClock& clock) : clock_(clock) {}
  void play(std::string_view music) override {
    parts.emplace_back(music);
    startedAt.push_back(clock_.slept());
  }
  void stop() override { ++stops; }

  std::vector<std::string> parts;
  std::vector<double> startedAt;
  int stops = 0;

 private:
  const FakeClock& clock_;
};

class CreditsScreenTest : public SessionFixture {
 protected:
  RecordingSound tune{clock};
  Session credits{console, tune, printer, scratch.path()};

  void expectClearedBlack() {
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      EXPECT_EQ(screen.rowText(row), std::string(80, ' ')) << "row " << row;
      EXPECT_EQ(screen.cellAttribute(row, 80), 0x07);
    }
    EXPECT_EQ(screen.foreground(), 7);
    EXPECT_EQ(screen.background(), 0);
  }
};

TEST_F(CreditsScreenTest, WithoutAKeyTheFigureCrawlsThirtyStepsToTheTune) {
  CreditsScreen(credits);

  EXPECT_EQ(clock.sleeps(), 60);
  EXPECT_NEAR(clock.slept(), 12.0, 1e-9);
  ASSERT_EQ(tune.parts.size(), 4u);
  EXPECT_EQ(tune.parts[0], "MBT150L8O2DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B");
  EXPECT_EQ(tune.parts[1], ">C+P8DEP8<ADP8>FL4AL8GFP8AL4>CL8<A+AP8>CL4EL8DC+<A+AG");
  EXPECT_EQ(tune.parts[2], "FE<DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B>C+P8DE");
  EXPECT_EQ(tune.parts[3], "P4FP8AL4>CL8<A+AGFD+GA+DC+DEP8FL4E.L8D");
  // Started at steps 1, 10, 20 and 30 without waiting for them: each step is 0.4 s.
  const double expectedStarts[] = {0.0, 3.6, 7.6, 11.6};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(tune.startedAt[i], expectedStarts[i], 1e-9) << i;
  EXPECT_EQ(tune.stops, 0);  // the last part still plays after the screen is cleared

  // The screen is shown before each pause: two frames per step.
  const auto& shown = keys.presented();
  ASSERT_EQ(shown.size(), 60u);
  EXPECT_EQ(shown[0].rowText(13).substr(20, 8), "------0'");
  EXPECT_EQ(shown[1].rowText(13).substr(20, 8), " --^--0'");
  EXPECT_EQ(shown[2].rowText(13).substr(20, 9), " ------0'");
  EXPECT_EQ(shown[59].rowText(13), std::string(49, ' ') + " --^--0'" + std::string(23, ' '));
  EXPECT_EQ(shown[58].cellAttribute(13, 52), 0x0E);

  const TextScreen& first = shown[0];
  const auto textAt = [&](int row, int column, const std::string& text, int attribute) {
    EXPECT_EQ(first.rowText(row).substr(static_cast<std::size_t>(column - 1), text.size()), text);
    EXPECT_EQ(first.cellAttribute(row, column - 1), 0x07) << "row " << row;
    EXPECT_EQ(first.rowText(row).find_first_not_of(' '), static_cast<std::size_t>(column - 1));
    EXPECT_EQ(first.rowText(row).find_last_not_of(' '), column - 2 + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      EXPECT_EQ(first.cellAttribute(row, column + static_cast<int>(i)), attribute);
    }
  };
  textAt(5, 32, "Ortavi", 0x0D);
  textAt(7, 28, credits::kMakerFullName, 0x0D);
  textAt(9, 26, credits::kTagline, 0x0D);
  textAt(17, 32, credits::kAuthor, 0x0F);
  textAt(19, 22, credits::kAddress, 0x0F);
  textAt(21, 30, credits::kTelephone, 0x0F);

  expectClearedBlack();
}

TEST_F(CreditsScreenTest, AKeyEndsItInThePauseItComesInAndIsTakenAway) {
  // No key during the first nine pauses; the user presses Enter at the
  // start of the tenth, the last of step 5, which ends at once.
  keys.idle(9).enter();
  keys.type("x");  // a later key stays for whoever reads next
  CreditsScreen(credits);

  EXPECT_EQ(clock.sleeps(), 9);
  EXPECT_NEAR(clock.slept(), 1.8, 1e-9);
  EXPECT_EQ(keys.presented().size(), 10u);
  EXPECT_EQ(keys.pending(), 1u);
  EXPECT_EQ(console.waitCharacter(), 'x');
  // Only the part already started; the later ones never start.
  EXPECT_EQ(tune.parts.size(), 1u);
  expectClearedBlack();
}

TEST_F(CreditsScreenTest, AnExtendedKeyIsTakenWhole) {
  keys.idle(19).extended(keys::kDown);
  CreditsScreen(credits);
  EXPECT_EQ(clock.sleeps(), 19);
  EXPECT_TRUE(keys.exhausted());
  EXPECT_EQ(tune.parts.size(), 2u);  // steps 1 and 10
}

}  // namespace
}  // namespace morfeta
