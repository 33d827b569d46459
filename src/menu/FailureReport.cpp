#include "menu/FailureReport.h"

#include "base/ControlCodes.h"

namespace morfeta {
namespace {

// The module name is padded to eight characters.
constexpr const char* kModule = "MORFETA ";

}  // namespace

std::string FailureDetailLine(const Failure& failure) {
  if (failure.detail().empty()) return {};
  return "morfeta: " + withoutControlCodes(failure.detail());
}

std::vector<std::string> FailureReport(TextScreen& screen, const Failure& failure) {
  const std::string number = TextScreen::formatNumber(failure.number());
  const std::string line = TextScreen::formatNumber(0);
  std::string first = number;
  first.resize(TextScreen::kZoneWidth, ' ');
  first += line;

  screen.printNumber(failure.number());
  screen.nextZone();
  screen.printNumber(0);
  screen.lineEnd();

  const std::string second = std::string(failureText(failure.number())) + " nel " + "modulo " +
                             kModule + " all'indirizzo " + failure.codeLocation();
  screen.printLine(second);
  return {first, second};
}

}  // namespace morfeta
