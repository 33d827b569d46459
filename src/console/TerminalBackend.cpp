#include "console/TerminalBackend.h"

namespace morfeta {

struct TerminalBackend::State {};

TerminalBackend::TerminalBackend() : state_(std::make_unique<State>()) {}
TerminalBackend::~TerminalBackend() { leave(); }
Key TerminalBackend::waitKey(const TextScreen&) { throw ProgramInterrupted(0); }
std::optional<Key> TerminalBackend::pollKey(const TextScreen&) { return std::nullopt; }
void TerminalBackend::present(const TextScreen&) {}
void TerminalBackend::leave() {}

}  // namespace morfeta
