#include "menu/ErrorTrap.h"

#include <csignal>
#include <new>

#include "base/Failure.h"
#include "console/TerminalBackend.h"
#include "menu/ExitConfirmation.h"
#include "menu/FailureReport.h"
#include "screens/Session.h"

namespace morfeta {
namespace {

ProgramEnd fatal(Session& session, const Failure& failure) {
  ProgramEnd end;
  end.status = kFailureStatus;
  end.report = FailureReport(session.screen(), failure);
  end.reportDetail = FailureDetailLine(failure);
  return end;
}

}  // namespace

ProgramEnd ErrorTrap(Session& session, const std::function<void(Session&)>& body) {
  try {
    body(session);
    return ProgramEnd{0, {kGoodbye}, {}, {}};
  } catch (const Failure& failure) {
    // A missing descriptor is recovered where it is read; a 53 that gets
    // here came from somewhere else and is reported like any other.
    return fatal(session, failure);
  } catch (const std::bad_alloc&) {
    return fatal(session, Failure(failures::kOutOfMemory, "memory"));
  } catch (const ProgramInterrupted& interrupted) {
    // A lost terminal is reported without a signal of its own: it is a hang-up.
    const int signal = interrupted.signal() > 0 ? interrupted.signal() : SIGHUP;
    return ProgramEnd{128 + signal, {}, {}, {}};
  }
}

}  // namespace morfeta
