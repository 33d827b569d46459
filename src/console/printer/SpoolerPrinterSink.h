#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "console/printer/PrinterPort.h"

namespace morfeta {

// Sends each job to the system's print spooler: one run of `lp` per job,
// to the default destination (lp itself honours lpoptions -d and PRINTER).
// The bytes are code page 437 and reach the spooler as UTF-8 text.
//
// Failures: no spooler to run gives 68; a job the spooler refuses (lp ends
// with an error) or a spooler that takes neither the text nor its end for
// `patience` gives 24; a spooler that stops reading the job gives 25; any
// other write error 57.
class SpoolerPrinterSink final : public PrinterSink {
 public:
  static constexpr std::chrono::milliseconds kPatience{30000};

  // `command` is run without a shell, found on PATH when it has no slash.
  explicit SpoolerPrinterSink(std::vector<std::string> command = defaultCommand(),
                              std::chrono::milliseconds patience = kPatience);
  ~SpoolerPrinterSink() override;
  SpoolerPrinterSink(const SpoolerPrinterSink&) = delete;
  SpoolerPrinterSink& operator=(const SpoolerPrinterSink&) = delete;

  void beginJob() override;
  void write(std::string_view bytes) override;
  void endJob() override;

  // lp, silent, with the job titled after the program.
  static std::vector<std::string> defaultCommand();

 private:
  struct Job;
  enum class Ending { Closed, PipeBroken, Stuck };
  // Ends the spooler of the open job and forgets the job; gives the failure
  // number its ending calls for, 0 for a job accepted.
  int reap(Ending ending);

  std::vector<std::string> command_;
  std::chrono::milliseconds patience_;
  std::unique_ptr<Job> job_;
};

}  // namespace morfeta
