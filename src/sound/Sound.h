#pragma once
#include <string_view>

namespace morfeta {

// Background music in music macro language. Playing never holds up the
// caller; strings given while one plays are queued behind it.
class Sound {
 public:
  virtual ~Sound() = default;
  virtual void play(std::string_view music) = 0;
  // Silences everything at once (the program is ending).
  virtual void stop() = 0;
};

class SilentSound final : public Sound {
 public:
  void play(std::string_view) override {}
  void stop() override {}
};

}  // namespace morfeta
