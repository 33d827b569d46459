#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "printer/PrinterPort.h"

namespace morfeta {

// Sends each job to the system's print spooler: one run of `lp` per job,
// to the default destination (lp itself honours lpoptions -d and PRINTER).
// The bytes are code page 437 and reach the spooler as UTF-8 text, each
// code that does not move the paper as its glyph. The spooler runs in a
// session of its own, away from the terminal, so nothing it does can reach
// the screen.
//
// Failures: no spooler to run gives 68; a job the spooler refuses (lp ends
// with an error) or a spooler that for `patience` takes no byte of the job,
// or does not end once it has all of it, gives 24; a spooler that stops
// reading the job gives 25; any other write error 57. Each failure's detail
// names the spooler and the reason: for a refused job the first line the
// spooler wrote on its standard error.
class SpoolerPrinterSink final : public PrinterSink {
 public:
  static constexpr std::chrono::milliseconds kPatience{30000};

  // `command` is run without a shell, found on PATH when it has no slash.
  explicit SpoolerPrinterSink(std::vector<std::string> command = defaultCommand(),
                              std::chrono::milliseconds patience = kPatience);
  ~SpoolerPrinterSink() override;
  SpoolerPrinterSink(const SpoolerPrinterSink&) = delete;
  SpoolerPrinterSink& operator=(const SpoolerPrinterSink&) = delete;

  // Called at least every tenth of a second while the sink waits for the
  // spooler. When it throws (the program was asked to end), the open job
  // is withdrawn and the exception goes on to the caller.
  void setInterruptionCheck(std::function<void()> check) { interruptionCheck_ = std::move(check); }

  void beginJob() override;
  void write(std::string_view bytes) override;
  void endJob() override;

  // lp, silent, with the job titled after the program.
  static std::vector<std::string> defaultCommand();

 private:
  struct Job;
  enum class Ending { Closed, PipeBroken, Stuck };
  using Deadline = std::chrono::steady_clock::time_point;

  // Ends the spooler of the open job and forgets the job; throws the
  // failure its ending calls for, returns for a job accepted.
  void reap(Ending ending);
  // Ends the spooler of the open job at once and forgets the job.
  void withdraw() noexcept;
  void checkInterruption();
  bool waitWritable(Deadline deadline);
  bool waitDrained();
  bool waitExit(Deadline deadline, int& status);
  // The spooler as a failure's detail names it ("lp").
  std::string spoolerName() const;
  [[noreturn]] void fail(int number, const char* site, const std::string& reason);
  // The same, the reason being the system's text for errno value `error`.
  [[noreturn]] void fail(int number, const char* site, int error);

  std::vector<std::string> command_;
  std::chrono::milliseconds patience_;
  std::function<void()> interruptionCheck_;
  std::unique_ptr<Job> job_;
};

}  // namespace morfeta
