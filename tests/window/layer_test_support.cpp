/*
 * Holds the one message log of the test process, which window procedures append to, and makes and
 * removes the windows that feed it. A window gets a freshly registered class, is created visible
 * and has its waiting Qt events run before the caller gets its handle. The fixture empties the
 * message queue and the log before and after a test, so nothing carries over to the next.
 */
#include "tests/window/layer_test_support.h"

#include <algorithm>

namespace layer_test {

std::vector<Recorded>& Log() {
  static std::vector<Recorded> log;
  return log;
}

std::vector<UINT> MessagesOf(HWND hwnd) {
  std::vector<UINT> messages;
  for (const Recorded& r : Log()) {
    if (r.hwnd == hwnd) messages.push_back(r.message);
  }
  return messages;
}

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({hwnd, message, wParam, lParam});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::string RegisterTestClass(WNDPROC proc, HBRUSH background, UINT style) {
  static int counter = 0;
  static std::vector<std::string> names;
  names.push_back("LayerTestClass" + std::to_string(++counter));
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = style;
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = names.back().c_str();
  EXPECT_NE(RegisterClassExA(&windowClass), 0);
  return names.back();
}

HWND CreateTestWindow(WNDPROC proc, HBRUSH background, LPVOID param) {
  const std::string name = RegisterTestClass(proc, background);
  HWND hwnd = CreateWindowExA(0, name.c_str(), "Test", WS_POPUP | WS_VISIBLE, 40, 30, 200, 200,
                              nullptr, nullptr, GetModuleHandleA(nullptr), param);
  EXPECT_NE(hwnd, nullptr);
  win32::testing::ProcessQtEventsForTesting();
  return hwnd;
}

void LayerTest::SetUp() {
  win32::testing::DiscardMessagesForTesting();
  Log().clear();
}

void LayerTest::TearDown() {
  for (HWND hwnd : windows_) {
    // A test may have destroyed a tracked window itself, so only live handles are destroyed. What
    // the destruction leaves behind is then run and discarded, in that order.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  win32::testing::ProcessQtEventsForTesting();
  win32::testing::DiscardMessagesForTesting();
  Log().clear();
}

}  // namespace layer_test
