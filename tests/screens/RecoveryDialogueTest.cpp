/*
 * Checks what happens when the archive's descriptor file is missing: a message stands for a
 * one-second pause, then a question offers to create a new archive. N tries to open the archive
 * again and S starts the creation; if the archive is still missing afterwards, the message
 * returns. The tests end this cycle by creating an archive through the dialogue or by writing the
 * files into the scratch directory during a chosen wait. Pauses are counted to tell how often the
 * message was shown.
 */
#include <gtest/gtest.h>

#include "screens/ArchiveRecovery.h"
#include "support/FailureOf.h"
#include "support/ScreenAfter.h"
#include "support/ScreenText.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::screenAfter;

using testing::textAt;

// The name is padded to eight characters and the count of notes stands between blanks, the same
// layout the creation test expects to be written.
constexpr const char* kDescriptor = "LIBRI   \r\n 1 \r\n\r\nConfiguraPIC\r\n";

class MissingArchive : public testing::SessionFixture {
 protected:
  // The descriptor appears while the program waits for its `wait`-th key
  // (another program, or the user in another terminal, put it there).
  void descriptorAppearsAtWait(std::size_t wait) {
    // The current wait is already counted when the hook runs, so files written at wait 5 are there
    // when the fifth key is acted upon. The number is captured by value because the hook outlives
    // this call.
    keys.onWait = [this, wait](const TextScreen&) {
      if (keys.waits().size() == wait) {
        scratch.writeFile("DESCRIVE.MRF", kDescriptor);
        scratch.writeFile("LIBRI.MRF", testing::storedRecord("UNO"));
      }
    };
  }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(scratch.path() / name);
  }
};

TEST_F(MissingArchive, MessagePauseAndQuestionThenARetryFindsTheArchive) {
  // Four ignored keys come first, so the "n" answers the fifth wait and its retry is the first to
  // find the files.
  descriptorAppearsAtWait(5);
  keys.type("x").escape().extended(49).enter().type("n");
  ArchiveRecovery(session);

  // The message, shown during the one pause before the question.
  ASSERT_EQ(keys.presented().size(), 1u);
  const TextScreen& message = keys.presented()[0];
  EXPECT_EQ(textAt(message, 1, 29, 18), "Manca l'archivio !");
  EXPECT_EQ(textAt(message, 1, 1, 28), std::string(28, ' '));
  EXPECT_EQ(clock.sleeps(), 1);
  EXPECT_DOUBLE_EQ(clock.slept(), 1.0);

  // The question: the keys other than S and N are ignored.
  const TextScreen& question = keys.waits().front();
  EXPECT_EQ(textAt(question, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(textAt(question, 2, 29, 25), "Creo un nuovo archivio ? ");
  // The text alone would leave the cursor at column 29 + 25 = 54; the answer is drawn from column
  // 57.
  EXPECT_EQ(question.column(), 57) << "the question ends with a zone move";
  EXPECT_EQ(keys.waits().size(), 5u);
  EXPECT_EQ(textAt(screen, 2, 57, 2), "NO");

  EXPECT_EQ(session.archive.descriptor.name, "LIBRI");
  EXPECT_EQ(session.archive.records.read(1), testing::storedRecord("UNO"));
}

TEST_F(MissingArchive, EachNWhileStillMissingShowsTheMessageAgain) {
  descriptorAppearsAtWait(3);
  keys.type("NNN");
  ArchiveRecovery(session);
  // The first attempt and the retries after the first two N's fail, each with a message; the third
  // N finds the archive.
  EXPECT_EQ(clock.sleeps(), 3);
  EXPECT_EQ(keys.presented().size(), 3u);
  for (const auto& shown : keys.presented()) {
    EXPECT_EQ(textAt(shown, 1, 29, 18), "Manca l'archivio !");
  }
}

TEST_F(MissingArchive, SCreatesTheArchiveWhichIsThenOpened) {
  // The answers are S, the name, an empty second field, and S again to confirm.
  keys.type("S").type("libri").enter().enter().type("S");
  ArchiveRecovery(session);
  EXPECT_EQ(textAt(screenAfter(keys, "S"), 2, 30, 19), "FORMAZIONE ARCHIVIO");
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "libri   \r\n 0 \r\n\r\nConfiguraPIC\r\n");
  EXPECT_EQ(session.archive.descriptor.name, "libri") << "read back without its blanks";
  EXPECT_EQ(session.archive.descriptor.noteCount, 0);
  EXPECT_TRUE(session.archive.records.isOpen());
  EXPECT_EQ(scratch.readFile("libri.MRF"), "");
  // Only the first message is counted: after the creation the archive opens without another.
  EXPECT_EQ(clock.sleeps(), 1);
}

TEST_F(MissingArchive, AbandonedCreationsLeadBackToTheMessage) {
  // An empty name, then a No at "Devo procedere ? ", then a retry that
  // finds the descriptor.
  keys.type("S").enter();
  // Here the second field is filled in, and the Esc stands for No at the confirmation.
  keys.type("S").type("X").enter().type("dati/").enter().escape();
  keys.type("N");
  // Each queued key is taken by one wait, so the number pending is also the number of the last
  // wait, that of the final N: 2 + 10 + 1 = 13.
  descriptorAppearsAtWait(keys.pending());
  ArchiveRecovery(session);
  EXPECT_EQ(clock.sleeps(), 3);
  EXPECT_FALSE(exists("X.MRF"));
  EXPECT_EQ(session.archive.descriptor.name, "LIBRI");
}

TEST_F(MissingArchive, AThousandRetriesAndAHundredAbandonedCreationsDoNotNest) {
  for (int i = 0; i < 1000; ++i) keys.type("N");
  for (int i = 0; i < 100; ++i) keys.type("S").enter();
  keys.type("N");
  descriptorAppearsAtWait(keys.pending());
  ArchiveRecovery(session);
  // One message for the first attempt, 1000 for the retries and 100 for the abandoned creations;
  // the last N succeeds and adds none.
  EXPECT_EQ(clock.sleeps(), 1101);
  EXPECT_EQ(session.archive.descriptor.name, "LIBRI");
}

TEST_F(MissingArchive, OtherFailuresAreNotRecovered) {
  // The descriptor exists but stops after two lines, so reading it fails past its end. That
  // failure must reach the caller without message or question.
  scratch.writeFile("DESCRIVE.MRF", "LIBRI\r\n 0 \r\n");
  EXPECT_EQ(testing::failureOf([&] { ArchiveRecovery(session); }), failures::kInputPastEnd);
  EXPECT_EQ(clock.sleeps(), 0);
  EXPECT_TRUE(keys.waits().empty());
}

}  // namespace
}  // namespace morfeta
