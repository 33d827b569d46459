#include "printer/PrinterPort.h"

namespace morfeta {
namespace {

constexpr int kPrinterColumns = 80;

}  // namespace

bool movesPaper(char c) { return c == '\r' || c == '\n' || c == '\f'; }

void PrinterPort::beginJob() {
  if (jobOpen_) return;
  sink_.beginJob();
  jobOpen_ = true;
  column_ = 0;
}

void PrinterPort::endJob() {
  if (!jobOpen_) return;
  jobOpen_ = false;
  sink_.endJob();
}

void PrinterPort::printText(std::string_view text) {
  beginJob();
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\r') {
      out += "\r\n";
      column_ = 0;
    } else if (c == '\n') {
      out += '\n';
      column_ = 0;
    } else {
      out += c;
      if (!movesPaper(c) && ++column_ == kPrinterColumns) {
        out += "\r\n";
        column_ = 0;
      }
    }
  }
  sink_.write(out);
}

void PrinterPort::lineEnd() {
  beginJob();
  sink_.write("\r\n");
  column_ = 0;
}

void PrinterPort::formFeed() {
  beginJob();
  sink_.write("\f");
}

PrintJob::PrintJob(PrinterPort& port) : port_(port) { port_.beginJob(); }

PrintJob::~PrintJob() {
  if (!open_) return;
  try {
    port_.endJob();
  } catch (...) {
    // Already unwinding from another failure; that one is reported.
  }
}

void PrintJob::finish() {
  if (!open_) return;
  open_ = false;
  port_.endJob();
}

}  // namespace morfeta
