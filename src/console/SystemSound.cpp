/*
 * Builds the system's sound: a music player handed sole ownership of an ALSA output.
 */
#include "console/SystemSound.h"

#include "console/MusicOutputAlsa.h"
#include "console/MusicPlayer.h"

namespace morfeta {

std::unique_ptr<Sound> makeSystemSound() {
  return std::make_unique<MusicPlayer>(std::make_unique<AlsaMusicOutput>());
}

}  // namespace morfeta
