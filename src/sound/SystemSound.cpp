/*
 * Joins the player to the ALSA output, which the player then owns.
 */
#include "sound/SystemSound.h"

#include "sound/MusicOutputAlsa.h"
#include "sound/MusicPlayer.h"

namespace morfeta {

std::unique_ptr<Sound> makeSystemSound() {
  return std::make_unique<MusicPlayer>(std::make_unique<AlsaMusicOutput>());
}

}  // namespace morfeta
