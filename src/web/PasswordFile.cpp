/*
 * Reads the password from a file and throws a ServeRefusal with the reason when it can't be used.
 * The file is opened first and then examined through the same descriptor, so the checks hold for
 * the very file that is read, even if the name comes to point elsewhere.
 */
#include "web/PasswordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/PosixFile.h"
#include "web/ServeRefusal.h"

namespace morfeta {
namespace {

constexpr std::size_t kLongestPasswordFile = 4096;

[[noreturn]] void refuse(const std::string& file, const std::string& reason) {
  throw ServeRefusal("--password-file " + file + ": " + reason);
}

}  // namespace

std::string readPasswordFile(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) refuse(file, std::strerror(errno));
  FileHandle handle(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) refuse(file, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) refuse(file, "non è un file");
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    refuse(file, "lo possono leggere anche altri (chmod 600 " + file + ")");
  }
  // The spare byte tells a file of exactly 4096 bytes, which is accepted, from a longer one.
  std::string text(kLongestPasswordFile + 1, '\0');
  std::size_t held = 0;
  while (held < text.size()) {
    const ssize_t got = ::read(fd, text.data() + held, text.size() - held);
    // A signal may interrupt the read before any byte arrives; it is then tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) refuse(file, std::strerror(errno));
    if (got == 0) break;
    held += static_cast<std::size_t>(got);
  }
  if (held > kLongestPasswordFile) refuse(file, "troppo lungo");
  text.resize(held);
  // One line end goes, LF before CR: "abc\r\n" gives "abc", while "abc\n\n" keeps a line feed.
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  if (text.empty()) refuse(file, "la password è vuota");
  return text;
}

}  // namespace morfeta
