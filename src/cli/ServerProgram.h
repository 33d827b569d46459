#pragma once
#include <cstdio>
#include <filesystem>
#include <optional>

namespace morfeta {

// The web view is a program of its own, morfeta-serve, so that the other
// commands start without loading the HTTP and TLS libraries it needs;
// `morfeta --serve` hands its whole command line over to it.

// Where morfeta-serve is for the program at `self`: beside it (a build
// tree), or where the install puts it relative to the program's folder.
// None when it is in neither place.
std::optional<std::filesystem::path> serverProgramFor(const std::filesystem::path& self);

// Runs morfeta-serve in place of this process with the same arguments
// (`argv` as main got it). Returns only when that cannot be done, with the
// status after telling why on `err`.
int startServerProgram(char** argv, std::FILE* err);

}  // namespace morfeta
