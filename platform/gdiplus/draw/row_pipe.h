// The bounded queue between a decoder on its own thread and the scaler on the drawing one: a
// ring of rows just large enough for the scaler's window, one band of the decoder's and a
// little slack, so decoding runs ahead while the scaler works and memory stays a few rows.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/gdiplus/decode/row_sink.h"
#include "platform/gdiplus/scale/mirrored_rows.h"
#include "platform/gdiplus/scale/row_source.h"

namespace gdiplus {

class RowPipe final : public RowSink, public scale::RowSource {
 public:
  // Called from Begin, on the decoder's thread, with the size the rows make up; returns how
  // many rows the consumer reads at once. May throw std::bad_alloc.
  using Plan = std::function<std::uint32_t(std::uint32_t width, std::uint32_t height)>;
  explicit RowPipe(Plan plan) : plan_(std::move(plan)) {}

  // The decoder's side.
  Status Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bandRows) override;
  std::uint8_t* Next(std::uint32_t count) override;  // waits for room; null once cancelled
  void Commit(bool decoded) override;
  // The decoder has finished, with this status: called exactly once, whatever happened.
  void Close(Status decoded);

  // The consumer's side.
  bool WaitForBegin();  // false when the decoder finished without beginning
  // Rows the consumer released need not have been read: the decoder's rows above them go
  // straight on into the ring's free slots, so a consumer may start anywhere.
  const std::uint8_t* Rows(std::uint32_t first, std::uint32_t count) override;
  void Release(std::uint32_t first) override;
  Status Failure() const override;
  void Cancel();  // the consumer gives up: the decoder gets no more room

  std::size_t Stride() const override { return ring_ ? ring_->stride() : 0; }
  // Rows the ring holds: its bound on the drawing's memory.
  std::uint32_t Capacity() const { return ring_ ? ring_->capacity() : 0; }

 private:
  Plan plan_;
  std::unique_ptr<scale::MirroredRows> ring_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool begun_ = false;
  bool closed_ = false;
  bool cancelled_ = false;
  Status decoded_ = GenericError;  // the decoder's outcome, once closed_
  std::uint32_t produced_ = 0;     // rows committed
  std::uint32_t released_ = 0;     // rows below this are free
  std::uint32_t pending_ = 0;      // rows handed out by Next, not yet committed
  std::uint32_t awaited_ = 0;      // the consumer sleeps until produced_ reaches this
  std::uint32_t wanted_ = 0;       // the decoder sleeps until released_ reaches this
};

}  // namespace gdiplus
