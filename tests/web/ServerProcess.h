#pragma once
// The real binary serving an archive, as a subprocess: started with its
// arguments, its address read from its first line, ended by a signal.
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/ScratchDirectory.h"

namespace morfeta::testing {

class ServerProcess {
 public:
  // Starts `morfeta ARGUMENTS` and waits until it prints its address or
  // ends (then `running()` is false and `status()` tells how).
  explicit ServerProcess(const std::vector<std::string>& arguments);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool running() const { return running_; }
  // "http://127.0.0.1:PORT/" as printed; the port alone.
  const std::string& url() const { return url_; }
  int port() const;
  pid_t pid() const { return pid_; }
  // Sends `signal` and waits for the end; the exit status, -1 for a signal,
  // -2 when it had to be killed after 10 s.
  int stop(int signal);
  int status() const { return status_; }
  std::string out() const { return files_.readFile("out"); }
  std::string err() const { return files_.readFile("err"); }

 private:
  void waitForEnd();

  ScratchDirectory files_;
  pid_t pid_ = -1;
  bool running_ = false;
  int status_ = -1;
  std::string url_;
};

}  // namespace morfeta::testing
