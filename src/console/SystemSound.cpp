#include "console/SystemSound.h"

namespace morfeta {

std::unique_ptr<Sound> makeSystemSound() { return std::make_unique<SilentSound>(); }

}  // namespace morfeta
