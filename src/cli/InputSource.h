#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace morfeta {

// The bytes of an input, read in pieces as a reader walks them, so that an
// input of any size (or without an end) takes a bounded amount of memory:
// only the bytes from the reader's place to the end of the piece it looks
// at are held.
class InputSource {
 public:
  // Reads the open file `fd` as far as it goes.
  explicit InputSource(int fd) : fd_(fd) {}
  // An input already in memory.
  explicit InputSource(std::string_view bytes) : view_(bytes), ended_(true) {}
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  // The bytes from the current place on: at least `wanted` of them unless
  // the input ends before, often more. Empty at the end of the input. The
  // view holds until the next call.
  std::string_view window(std::size_t wanted = 1) {
    if (view_.size() < wanted && !ended_) fill(wanted);
    return view_;
  }
  // Moves the place on by `count` bytes of the last window.
  void consume(std::size_t count) { view_.remove_prefix(count); }

 private:
  void fill(std::size_t wanted);

  int fd_ = -1;
  std::string buffer_;
  std::string_view view_;
  bool ended_ = false;
};

}  // namespace morfeta
