#pragma once
#include <memory>

#include "console/PrinterPort.h"

namespace morfeta {

// Sends each job to the system's print spooler (its default destination).
class SpoolerPrinterSink final : public PrinterSink {
 public:
  SpoolerPrinterSink();
  ~SpoolerPrinterSink() override;
  void beginJob() override;
  void write(std::string_view bytes) override;
  void endJob() override;

 private:
  struct Job;
  std::unique_ptr<Job> job_;
};

}  // namespace morfeta
