/*
 * Passes RGB rows from a decoding thread to a consuming one through a ring, with one mutex and one
 * condition variable for both directions. The producer calls Begin, then pairs of Next and Commit,
 * then Close; the consumer calls WaitForBegin, then Rows and Release. Two row counts that never go
 * down, produced_ and released_, decide who must wait.
 */
#include "platform/gdiplus/draw/row_pipe.h"

#include <algorithm>
#include <new>

namespace gdiplus {
namespace {

// Rows the decoder may run ahead of the scaler's window, beyond one band of its own.
constexpr std::uint32_t kSlackRows = 32;

}  // namespace

Status RowPipe::Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bandRows) {
  std::unique_ptr<scale::MirroredRows> ring;
  try {
    const std::uint32_t window = plan_(width, height);
    // With a window of 12 and a band of 16 the ring gets 60 rows, 40 for a picture 40 high, but
    // never under 28, so window and band fit together.
    const std::uint32_t capacity = std::min<std::uint64_t>(
        std::uint64_t{window} + bandRows + kSlackRows, std::max(height, window + bandRows));
    ring = std::make_unique<scale::MirroredRows>(capacity, std::size_t{width} * 3);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  std::lock_guard lock(mutex_);
  ring_ = std::move(ring);
  begun_ = true;
  changed_.notify_all();
  return Ok;
}

std::uint8_t* RowPipe::Next(std::uint32_t count) {
  std::unique_lock lock(mutex_);
  const std::uint32_t capacity = ring_->capacity();
  if (count > capacity) return nullptr;
  // The release count that makes room: with capacity 60, 50 rows produced and 16 asked for,
  // Release(6) wakes the decoder and Release(5) does not.
  wanted_ = produced_ + count > capacity ? produced_ + count - capacity : 0;
  // The sums are 64-bit because the consumer may release up to the largest 32-bit value, to which
  // adding the capacity would wrap.
  changed_.wait(lock, [&] {
    return cancelled_ || std::uint64_t{produced_} + count <= std::uint64_t{released_} + capacity;
  });
  if (cancelled_) return nullptr;
  pending_ = count;
  return ring_->At(produced_);
}

void RowPipe::Commit(bool) {
  // The twins written here belong to rows the consumer has released: no lock needed.
  ring_->Mirror(produced_, pending_);
  std::lock_guard lock(mutex_);
  produced_ += pending_;
  pending_ = 0;
  if (produced_ >= awaited_) changed_.notify_all();
}

void RowPipe::Close(Status decoded) {
  std::lock_guard lock(mutex_);
  closed_ = true;
  decoded_ = decoded;
  changed_.notify_all();
}

bool RowPipe::WaitForBegin() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return begun_ || closed_; });
  return begun_;
}

const std::uint8_t* RowPipe::Rows(std::uint32_t first, std::uint32_t count) {
  std::unique_lock lock(mutex_);
  const std::uint32_t end = first + count;
  awaited_ = end;
  // Rows committed before a close are still served.
  changed_.wait(lock, [&] { return produced_ >= end || closed_ || cancelled_; });
  if (produced_ < end || first < released_ || count > ring_->capacity()) return nullptr;
  return ring_->At(first);
}

void RowPipe::Release(std::uint32_t first) {
  std::lock_guard lock(mutex_);
  if (first <= released_) return;
  released_ = first;
  if (released_ >= wanted_) changed_.notify_all();
}

Status RowPipe::Failure() const {
  std::lock_guard lock(mutex_);
  // Rows that stopped coming although the decode succeeded break the sink's contract.
  return closed_ && decoded_ != Ok ? decoded_ : GenericError;
}

void RowPipe::Cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  changed_.notify_all();
}

}  // namespace gdiplus
