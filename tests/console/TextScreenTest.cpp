#include "console/TextScreen.h"

#include <gtest/gtest.h>

namespace morfeta {
namespace {

TEST(TextScreen, StoredRecordFromColumnSixLeavesOneEmptyRow) {
  TextScreen screen;
  screen.printText("0007 ");
  screen.printText(std::string(72, 'X') + "\r\n");
  EXPECT_EQ(screen.rowText(1).substr(5, 72), std::string(72, 'X'));
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 1);
}

}  // namespace
}  // namespace morfeta
