#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace morfeta {

// Failure numbers of the error trap.
namespace failures {
inline constexpr int kOutOfMemory = 7;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace failures

// A run-time failure on its way to the error trap. `site` names the failing
// operation; the report shows it as a stable code location. `detail`, when
// known, says in this system's own terms what failed and why ("PROVA.MRF:
// Permission denied"): the file or device, a colon, the reason, in this
// system's own characters (UTF-8), not in code page 437.
class Failure : public std::runtime_error {
 public:
  Failure(int number, std::string site, std::string detail = {});
  int number() const { return number_; }
  const std::string& site() const { return site_; }
  const std::string& detail() const { return detail_; }
  // "XXXX:XXXX", derived from the site, the same in every run.
  std::string codeLocation() const;

 private:
  int number_;
  std::string site_;
  std::string detail_;
};

// "FILE: reason", the usual form of a detail; the reason of an errno value
// is the system's own text for it.
std::string failureDetail(const std::string& file, const std::string& reason);
std::string failureDetail(const std::string& file, int error);

// The Italian text of a failure number.
const char* failureText(int number);

}  // namespace morfeta
