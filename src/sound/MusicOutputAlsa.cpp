#include "sound/MusicOutputAlsa.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace morfeta {

namespace {

constexpr unsigned kLatencyMicroseconds = 100000;

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaMessages() {
  static std::once_flag installed;
  std::call_once(installed, [] { snd_lib_error_set_handler(&ignoreAlsaError); });
}

}  // namespace

AlsaMusicOutput::~AlsaMusicOutput() { close(); }

bool AlsaMusicOutput::open(int sampleRate) {
  close();
  silenceAlsaMessages();
  // Opening without blocking makes a busy or missing device fail at once.
  if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    pcm_ = nullptr;
    return false;
  }
  if (snd_pcm_nonblock(pcm_, 0) < 0 ||
      snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                         static_cast<unsigned>(sampleRate), 1, kLatencyMicroseconds) < 0) {
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    return false;
  }
  return true;
}

bool AlsaMusicOutput::write(std::span<const std::int16_t> samples) {
  if (pcm_ == nullptr) return false;
  while (!samples.empty()) {
    snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data(), samples.size());
    if (written < 0) {
      // An underrun between two strings is normal: the device restarts.
      if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
      continue;
    }
    samples = samples.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

void AlsaMusicOutput::flush() {
  // A stream starts by itself only once its buffer is full; a short tail
  // would otherwise never sound.
  if (pcm_ != nullptr && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm_);
}

void AlsaMusicOutput::close() {
  if (pcm_ == nullptr) return;
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
  pcm_ = nullptr;
}

}  // namespace morfeta
