/*
 * Gives each window test an empty message queue and a fixed desktop, builds the main window on
 * request, and undoes it all afterwards so that nothing leaks into the next test.
 */
#include "tests/window/app_test_support.h"

namespace app_test {

int TakeQuitCode() {
  int code = -1;
  MSG msg;
  while (win32::testing::PeekMessageForTesting(&msg, true)) {
    if (msg.message == WM_QUIT) code = static_cast<int>(msg.wParam);
  }
  win32::testing::DiscardMessagesForTesting();
  return code;
}

void MainWindowTest::SetUp() {
  win32::testing::DiscardMessagesForTesting();
  win32::testing::SetDesktopRectForTesting({0, 0, 1024, 768});
}

void MainWindowTest::TearDown() {
  // The window goes before the queue is emptied, so messages left by its destruction are discarded
  // too.
  main.reset();
  win32::testing::DiscardMessagesForTesting();
  win32::testing::ClearDesktopRectForTesting();
}

void MainWindowTest::MakeWindow(bool create) {
  constexpr DWORD kStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  main = std::make_unique<MainWindow>("Velmora", "Vel Mora", kStyle, windowRect,
                                      GetModuleHandleA(nullptr));
  if (create) {
    ASSERT_TRUE(main->Create());
    main->Show();
    win32::testing::ProcessQtEventsForTesting();
  }
}

}  // namespace app_test
