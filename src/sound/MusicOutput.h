#pragma once
#include <cstdint>
#include <span>

namespace morfeta {

// Where the music player sends its samples: 16-bit mono at a fixed rate.
class MusicOutput {
 public:
  virtual ~MusicOutput() = default;
  // False when there is no device to play on; the music is then silent.
  virtual bool open(int sampleRate) = 0;
  // Hands samples to the device, waiting while its buffer is full, so the
  // caller is paced by the sound itself. False when the device has gone.
  virtual bool write(std::span<const std::int16_t> samples) = 0;
  // Nothing more is coming for now: let what was written play out.
  virtual void flush() = 0;
  // Drops whatever has not been heard yet and releases the device.
  virtual void close() = 0;
};

}  // namespace morfeta
