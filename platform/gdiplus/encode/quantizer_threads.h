// libimagequant quantises with OpenMP (libgomp in Debian's build), whose idle threads spin
// between its many parallel regions and which ends the whole process when it cannot start a
// thread. Measured on a 24 MP source to an 800-pixel GIF, one thread gives the same bytes as
// a team with less CPU time than the team's wall time alone, so the quantisation runs on the
// calling thread only.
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
