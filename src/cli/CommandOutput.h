#pragma once
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/Failure.h"

namespace morfeta {

// Exit statuses of the commands, as grep has them.
inline constexpr int kStatusDone = 0;
inline constexpr int kStatusNothing = 1;  // nothing found, lines refused, findings
inline constexpr int kStatusTrouble = 2;  // a failure, or arguments that make no sense

// Writes a failure as "morfeta: errore 53: File non trovato", and on one
// more line what failed and why when the failure knows it.
void reportFailure(std::FILE* err, const Failure& failure);
// Writes "morfeta: " and the message, and a line end; the message's
// control codes are shown as "?", since it may carry text from a file.
void reportMessage(std::FILE* err, std::string_view message);

// Runs a command, turning its failure into its message and status 2. An
// exception that is no failure of the program's own is told by its text,
// as the full screen tells it, rather than ending the program.
template <typename Command>
int reportingFailures(std::FILE* err, Command&& command) {
  try {
    return command();
  } catch (const Failure& failure) {
    reportFailure(err, failure);
  } catch (const std::bad_alloc&) {
    reportFailure(err, Failure(failures::kOutOfMemory, "memory"));
  } catch (const std::exception& error) {
    reportMessage(err, error.what());
  }
  return kStatusTrouble;
}

// Writes `text` to `out` and checks that it got there whole: status 0, or
// the failed write told on `err` and status 2, as every command tells it.
int writeWholeText(std::FILE* out, std::FILE* err, std::string text);

// Why `directory` cannot hold an archive (it does not exist, or is no
// directory), or nothing.
std::optional<std::string> directoryProblem(const std::filesystem::path& directory);

// "DIR: nessun archivio (DESCRIVE.MRF)", the start of every message about a
// directory that holds no archive; each goes on with how to make one.
std::string noArchiveIn(const std::filesystem::path& directory);

// Collects what a command prints and writes it in large pieces; a write
// that fails is a Failure.
class OutputBuffer {
 public:
  explicit OutputBuffer(std::FILE* stream) : stream_(stream) {}
  ~OutputBuffer();
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  std::string& text() { return text_; }
  // Writes out what is collected once it is large enough.
  void flushIfFull() {
    if (text_.size() >= kPiece) flush();
  }
  void flush();
  // Collects `more`, or writes it at once after what is collected when it
  // is large itself, saving the copy.
  void write(std::string_view more);

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  std::FILE* stream_;
  std::string text_;
};

}  // namespace morfeta
