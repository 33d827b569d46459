#include "menu/FailureReport.h"

#include "base/ControlCodes.h"

namespace morfeta {
namespace {

// The module name is padded to eight characters.
constexpr const char* kModule = "MORFETA ";

// C0 controls, DEL, and the C1 controls as UTF-8 writes them (C2 80 to
// C2 9F), which some terminals obey as well.
std::string withoutControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (isControlCode(text[i]) || c1) {
      out += '?';
      if (c1) ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string FailureDetailLine(const Failure& failure) {
  if (failure.detail().empty()) return {};
  return "morfeta: " + withoutControls(failure.detail());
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
