#pragma once
#include <memory>

#include "sound/Sound.h"

namespace morfeta {

// The machine's sound device, or silence where there is none.
std::unique_ptr<Sound> makeSystemSound();

}  // namespace morfeta
