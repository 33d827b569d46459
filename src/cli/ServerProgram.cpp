#include "cli/ServerProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "cli/CommandOutput.h"

#ifndef MORFETA_SERVER_FROM_PROGRAM
#define MORFETA_SERVER_FROM_PROGRAM "../libexec/morfeta"
#endif

namespace morfeta {

namespace fs = std::filesystem;

std::optional<fs::path> serverProgramFor(const fs::path& self) {
  const fs::path folder = self.parent_path();
  for (const fs::path& candidate :
       {folder / "morfeta-serve", folder / MORFETA_SERVER_FROM_PROGRAM / "morfeta-serve"}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
  }
  return std::nullopt;
}

int startServerProgram(char** argv, std::FILE* err) {
  // The program's own file, never a name looked up in PATH or given by the
  // environment: what runs as the server is what was installed with it.
  std::error_code problem;
  const fs::path self = fs::read_symlink("/proc/self/exe", problem);
  const std::optional<fs::path> server = problem ? std::nullopt : serverProgramFor(self);
  if (!server) {
    reportMessage(err, "--serve: il programma del server (morfeta-serve) non si trova accanto a " +
                           (problem ? std::string("questo programma") : self.string()));
    return kStatusTrouble;
  }
  ::execv(server->c_str(), argv);
  reportMessage(err, "--serve: " + server->string() + " non si avvia: " + std::strerror(errno));
  return kStatusTrouble;
}

}  // namespace morfeta
