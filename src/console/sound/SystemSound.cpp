/*
 * Hands an ALSA output to a MusicPlayer and returns the player as the Sound.
 */
#include "console/sound/SystemSound.h"

#include "console/sound/MusicOutputAlsa.h"
#include "console/sound/MusicPlayer.h"

namespace morfeta {

std::unique_ptr<Sound> makeSystemSound() {
  return std::make_unique<MusicPlayer>(std::make_unique<AlsaMusicOutput>());
}

}  // namespace morfeta
