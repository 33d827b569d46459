#include "console/SpoolerPrinterSink.h"

#include "console/Failure.h"

namespace morfeta {

struct SpoolerPrinterSink::Job {};

SpoolerPrinterSink::SpoolerPrinterSink() = default;
SpoolerPrinterSink::~SpoolerPrinterSink() = default;
void SpoolerPrinterSink::beginJob() {
  throw Failure(failures::kDeviceUnavailable, "printer open");
}
void SpoolerPrinterSink::write(std::string_view) {}
void SpoolerPrinterSink::endJob() {}

}  // namespace morfeta
