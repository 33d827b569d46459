/*
 * Passes batches from the caller to a writing thread through one waiting slot. The slot, its flags
 * and the failure are guarded by one mutex, and one condition variable announces every change to
 * them. Buffers are swapped rather than copied, so their room goes round between the two sides.
 * The caller must call drain() before destruction to have the last batches written and to learn of
 * a late failure.
 */
#include "cli/RecordBatchWriter.h"

#include <system_error>
#include <utility>

namespace morfeta {

RecordBatchWriter::RecordBatchWriter(Write write) : write_(std::move(write)) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to be had: hand() writes each batch itself.
  }
}

RecordBatchWriter::~RecordBatchWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RecordBatchWriter::throwFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void RecordBatchWriter::hand(std::string& batch) {
  if (!thread_.joinable()) {
    write_(batch);
    batch.clear();
    return;
  }
  std::unique_lock lock(mutex_);
  // A failure ends the wait too, since the thread then never empties the slot again; the throw
  // leaves the caller's batch untouched.
  changed_.wait(lock, [this] { return !hasWaiting_ || failure_; });
  throwFailure();
  waiting_.swap(batch);
  batch.clear();
  hasWaiting_ = true;
  lock.unlock();
  changed_.notify_all();
}

void RecordBatchWriter::drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return (!hasWaiting_ && !writing_) || failure_; });
  throwFailure();
}

void RecordBatchWriter::run() {
  std::string batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return hasWaiting_ || stopping_; });
    if (stopping_) return;
    batch.swap(waiting_);
    hasWaiting_ = false;
    // Set under the same lock that empties the slot, so drain() cannot take a batch on its way to
    // write_ for one already written.
    writing_ = true;
    lock.unlock();
    changed_.notify_all();
    try {
      write_(batch);
    } catch (...) {
      lock.lock();
      failure_ = std::current_exception();
      writing_ = false;
      lock.unlock();
      changed_.notify_all();
      lock.lock();
      // Nothing more is written after a failure; the caller learns of it.
      changed_.wait(lock, [this] { return stopping_; });
      return;
    }
    batch.clear();
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace morfeta
