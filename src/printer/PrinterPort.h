#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morfeta {

// Carriage return, line feed and form feed: the only codes that move the
// paper. Every other code, the control codes included, is printed as the
// glyph the screen shows for it (an escape as a left arrow, 0 as a blank),
// so that nothing in a note can command the printer.
bool movesPaper(char c);

// Where printed bytes go. One job per printing operation.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  virtual void beginJob() = 0;
  // Code page 437 bytes, in order; only those that move the paper are
  // controls.
  virtual void write(std::string_view bytes) = 0;
  // Closes the job; throws a printer Failure if the job was refused.
  virtual void endJob() = 0;
};

// Keeps every job in memory; for tests.
class MemoryPrinterSink final : public PrinterSink {
 public:
  void beginJob() override {
    jobs_.emplace_back();
    open_ = true;
  }
  void write(std::string_view bytes) override {
    if (!open_) beginJob();
    jobs_.back().append(bytes);
  }
  void endJob() override { open_ = false; }
  const std::vector<std::string>& jobs() const { return jobs_; }
  bool jobOpen() const { return open_; }

 private:
  std::vector<std::string> jobs_;
  bool open_ = false;
};

// The printer with its line-end, 80-column and form-feed rules.
class PrinterPort {
 public:
  explicit PrinterPort(PrinterSink& sink) : sink_(sink) {}

  void beginJob();
  void endJob();
  // A text item: a carriage return inside it is followed by a line feed of
  // the port's own; after the 80th character that does not move the paper
  // a line end is put.
  void printText(std::string_view text);
  // Carriage return and line feed.
  void lineEnd();
  void formFeed();

 private:
  PrinterSink& sink_;
  int column_ = 0;
  bool jobOpen_ = false;
};

// Opens a job on construction and closes it when the operation ends,
// whichever way it ends.
class PrintJob {
 public:
  explicit PrintJob(PrinterPort& port);
  ~PrintJob();
  // Closes the job now, so a refused job fails where it can be reported.
  void finish();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

 private:
  PrinterPort& port_;
  bool open_ = true;
};

}  // namespace morfeta
