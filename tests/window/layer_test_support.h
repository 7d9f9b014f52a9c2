// Small window procedures and helpers for the window layer's own tests.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "platform/win32/win32_testing.h"

namespace layer_test {

// Every message a test window gets, in order; procedures below append to it.
struct Recorded {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Recorded>& Log();
std::vector<UINT> MessagesOf(HWND hwnd);

// Records, then answers as DefWindowProcA does.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers a class of its own for each call (tests run in one process), with the given
// procedure and background brush.
std::string RegisterTestClass(WNDPROC proc, HBRUSH background = nullptr, UINT style = 0);

// A frameless 200 x 200 window at (40, 30), shown, of a fresh class.
HWND CreateTestWindow(WNDPROC proc = RecordingProc, HBRUSH background = nullptr,
                      LPVOID param = nullptr);

// Each test starts with an empty queue and ends with its windows gone.
class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  HWND Track(HWND hwnd) {
    windows_.push_back(hwnd);
    return hwnd;
  }

 private:
  std::vector<HWND> windows_;
};

}  // namespace layer_test
