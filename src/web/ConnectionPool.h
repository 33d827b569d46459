#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace morfeta {

// The threads that serve the connections, one connection each: at most
// `size` at once. A connection accepted while all are busy waits for one
// to finish before the next is accepted, so the others wait in the
// system's queue of the listening socket, costing nothing here.
class ConnectionPool : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(std::size_t size, std::chrono::milliseconds finishing);
  ~ConnectionPool() override;

  void enqueue(std::function<void()> connection) override;
  // Lets the connections under way finish, for at most `finishing`.
  void shutdown() override;

 private:
  void serve();

  std::chrono::milliseconds finishing_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> waiting_;
  std::size_t busy_ = 0;
  std::size_t size_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace morfeta
