// A MainWindow on the offscreen platform, for tests of the program's own window code.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/main_window.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_testing.h"

namespace app_test {

// The next queued WM_QUIT's code, or -1 when no quit is queued. Empties the queue.
int TakeQuitCode();

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Constructs (and, unless told not to, creates and shows) the program's window on a
  // 1024 x 768 desktop.
  void MakeWindow(bool create = true);

  RECT windowRect{0, 0, 200, 200};
  std::unique_ptr<MainWindow> main;
};

}  // namespace app_test
