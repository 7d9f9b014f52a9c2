// libimagequant quantises with OpenMP (libgomp in Debian's build), whose idle threads spin
// between its many parallel regions and which ends the whole process when it cannot start a
// thread. So the quantisation runs on the calling thread only. That also keeps the bytes the
// same on every machine: at the encoder's speed, libimagequant decides by the thread count
// whether to build a dithering map (bench/decisions/gif_quantiser_compare.sh compares 1 and 4
// threads).
#pragma once

namespace gdiplus {

// For as long as it lives, OpenMP parallel regions begun on this thread run on it alone (the
// count is per thread, so other threads are not affected); the previous count comes back
// after. Does nothing when no OpenMP runtime is loaded.
class OneQuantizerThread {
 public:
  OneQuantizerThread();
  ~OneQuantizerThread();
  OneQuantizerThread(const OneQuantizerThread&) = delete;
  OneQuantizerThread& operator=(const OneQuantizerThread&) = delete;

 private:
  int previous_ = 0;
};

}  // namespace gdiplus
