#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace morfeta {

// Bytes that start on a page boundary and are not cleared first: the kernel
// copies a file's pages into such a buffer several times faster than into
// one that starts part way into a page.
class PageBuffer {
 public:
  static constexpr std::size_t kPageBytes = 4096;

  PageBuffer() = default;
  explicit PageBuffer(std::size_t bytes) { reserve(bytes); }

  // Room for at least `bytes`; what was in the buffer is lost when it grows.
  void reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    const std::size_t rounded = (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
    void* memory = std::aligned_alloc(kPageBytes, rounded);
    if (memory == nullptr) throw std::bad_alloc();
    data_.reset(static_cast<char*>(memory));
    capacity_ = rounded;
  }
  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  std::size_t capacity() const { return capacity_; }

 private:
  struct Free {
    void operator()(char* memory) const { std::free(memory); }
  };
  std::unique_ptr<char, Free> data_;
  std::size_t capacity_ = 0;
};

}  // namespace morfeta
