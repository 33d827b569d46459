#include "web/ConnectionPool.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace morfeta {

ConnectionPool::ConnectionPool(std::size_t size, std::chrono::milliseconds finishing)
    : finishing_(finishing), size_(size) {
  threads_.reserve(size);
  try {
    for (std::size_t k = 0; k < size; ++k) threads_.emplace_back([this] { serve(); });
  } catch (const std::system_error&) {
    // The system gives fewer threads than asked: serve with those, fewer
    // connections at once. With none there is nobody to serve, and nothing
    // is left joinable behind the failure.
    if (threads_.empty()) throw;
  }
  std::lock_guard lock(mutex_);
  size_ = threads_.size();
  running_ = threads_.size();
}

ConnectionPool::~ConnectionPool() { shutdown(); }

void ConnectionPool::enqueue(std::function<void()> connection) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return busy_ + waiting_.size() < size_ || stopping_; });
  waiting_.push_back(std::move(connection));
  changed_.notify_all();
}

void ConnectionPool::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
    if (waiting_.empty()) break;
    std::function<void()> connection = std::move(waiting_.front());
    waiting_.pop_front();
    ++busy_;
    lock.unlock();
    connection();
    lock.lock();
    --busy_;
    changed_.notify_all();
  }
  --running_;
  changed_.notify_all();
}

void ConnectionPool::shutdown() {
  std::unique_lock lock(mutex_);
  if (threads_.empty()) return;
  stopping_ = true;
  changed_.notify_all();
  const bool finished = changed_.wait_for(lock, finishing_, [this] { return running_ == 0; });
  lock.unlock();
  if (!finished) {
    // A client that keeps its request going past the time allowed is not
    // waited for: the requests that could finish have.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

}  // namespace morfeta
