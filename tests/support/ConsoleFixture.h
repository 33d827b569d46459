#pragma once
#include <gtest/gtest.h>

#include "console/Clock.h"
#include "console/Console.h"
#include "console/HeadlessBackend.h"

namespace morfeta::testing {

// A headless console on a fake clock: the widgets run on it with scripted
// keys, and a whole session stands on it.
class ConsoleFixture : public ::testing::Test {
 protected:
  HeadlessBackend keys;
  FakeClock clock;
  Console console{keys, clock};
  TextScreen& screen = console.screen();
};

}  // namespace morfeta::testing
