#pragma once
#include "sound/MusicOutput.h"

struct _snd_pcm;

namespace morfeta {

// The "default" ALSA playback device (which PulseAudio and PipeWire also
// serve). ALSA's own error messages are silenced, since they would land on
// the terminal the program draws on.
class AlsaMusicOutput final : public MusicOutput {
 public:
  AlsaMusicOutput() = default;
  AlsaMusicOutput(const AlsaMusicOutput&) = delete;
  AlsaMusicOutput& operator=(const AlsaMusicOutput&) = delete;
  ~AlsaMusicOutput() override;

  bool open(int sampleRate) override;
  bool write(std::span<const std::int16_t> samples) override;
  void flush() override;
  void close() override;

 private:
  _snd_pcm* pcm_ = nullptr;
};

}  // namespace morfeta
