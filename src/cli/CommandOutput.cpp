/*
 * Gives the commands one way to print results and tell failures. Output gathers in an OutputBuffer
 * and goes to the stream in large pieces; a write that fails throws a Failure, which
 * reportingFailures turns into a message and a status. A command must end with flush(), since the
 * destructor also writes what is left but ignores errors.
 */
#include "cli/CommandOutput.h"

#include <sys/stat.h>

#include <cerrno>

#include "archive/ArchiveDescriptor.h"
#include "archive/SystemFailure.h"
#include "base/ControlCodes.h"
#include "base/Cp437.h"

namespace morfeta {

void reportFailure(std::FILE* err, const Failure& failure) {
  std::fprintf(err, "morfeta: errore %d: %s\n", failure.number(),
               cp437ToUtf8Text(failureText(failure.number())).c_str());
  if (!failure.detail().empty()) reportMessage(err, failure.detail());
}

void reportMessage(std::FILE* err, std::string_view message) {
  const std::string shown = withoutControlCodes(message);
  std::fprintf(err, "morfeta: %s\n", shown.c_str());
}

int writeWholeText(std::FILE* out, std::FILE* err, std::string text) {
  return reportingFailures(err, [&] {
    OutputBuffer output(out);
    output.text() = std::move(text);
    output.flush();
    return kStatusDone;
  });
}

std::optional<std::string> directoryProblem(const std::filesystem::path& directory) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) {
    return directory.string() + ": directory inesistente";
  }
  if (!S_ISDIR(info.st_mode)) return directory.string() + ": non è una directory";
  return std::nullopt;
}

std::string noArchiveIn(const std::filesystem::path& directory) {
  return directory.string() + ": nessun archivio (" + kDescriptorFileName + ")";
}

OutputBuffer::~OutputBuffer() {
  // What is still collected is written by the command's last flush; here
  // only on the way out of a failure, when a second failure cannot be told.
  if (!text_.empty()) {
    std::fwrite(text_.data(), 1, text_.size(), stream_);
    std::fflush(stream_);
  }
}

namespace {

[[noreturn]] void throwWriteFailure() {
  throwSystemFailure(errno, FileOperation::WriteOutput, "output write");
}

}  // namespace

void OutputBuffer::flush() {
  const std::size_t size = text_.size();
  const std::size_t written = std::fwrite(text_.data(), 1, size, stream_);
  // Cleared before the result is checked, so that when the throw unwinds the buffer its destructor
  // does not write the same text again.
  text_.clear();
  if (written != size || std::fflush(stream_) != 0) throwWriteFailure();
}

void OutputBuffer::write(std::string_view more) {
  if (text_.size() + more.size() < kPiece) {
    text_ += more;
    return;
  }
  // The collected text goes first to keep the order: with 65000 bytes held, 1000 more reach 66000,
  // past the 65536 limit, and both are written now.
  flush();
  if (std::fwrite(more.data(), 1, more.size(), stream_) != more.size()) throwWriteFailure();
}

}  // namespace morfeta
