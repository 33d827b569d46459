#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace morfeta {

// Writes batches of records on a thread of its own while the caller makes
// the next one, so that reading the input and writing the records overlap.
// One batch waits at most while another is written; a failure of a write is
// thrown to the caller at its next hand-over or at drain(). When no thread
// can be started, the batches are written on the caller's thread.
class RecordBatchWriter {
 public:
  using Write = std::function<void(std::string_view records)>;
  explicit RecordBatchWriter(Write write);
  // Stops the thread; a batch not yet written is dropped.
  ~RecordBatchWriter();
  RecordBatchWriter(const RecordBatchWriter&) = delete;
  RecordBatchWriter& operator=(const RecordBatchWriter&) = delete;

  // Takes `batch` over (leaving `batch` empty, its room kept for the next
  // one), once the batch handed before it has started to be written.
  void hand(std::string& batch);
  // Waits until every batch handed over is written.
  void drain();

 private:
  void run();
  void throwFailure();

  Write write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string waiting_;
  bool hasWaiting_ = false;
  bool writing_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace morfeta
