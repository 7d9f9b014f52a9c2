// Window creation and destruction, window longs, the message queue and input messages.
#include <QCloseEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "tests/window/layer_test_support.h"

namespace layer_test {
namespace {

using win32::testing::WidgetForTesting;

// Checks window handles that are backed by Qt widgets, comparing the messages a window procedure
// receives with the state of the widget. Recording procedures append to one shared log, so a test
// interested only in later messages clears it after creating its window. SendMessageA, creation
// and destruction call the procedure at once. Posted messages and Qt's mouse and close input wait
// in a queue until a test takes them out, and they reach the procedure only if the test then
// passes them to DispatchMessageA.
class WindowMessagesTest : public LayerTest {};

// Binds the window to its creation parameter at WM_NCCREATE, as object-bound procedures do.
LRESULT BindingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    // Stored before the log entry is made, so the entry for WM_NCCREATE already carries the
    // pointer.
    SetWindowLongA(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // What the slot holds by now, recorded with the message.
  Log().push_back({hwnd, message, static_cast<WPARAM>(GetWindowLongA(hwnd, GWL_USERDATA)), 0});
  // The default answer is needed here: a 0 for WM_NCCREATE would refuse the creation.
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowMessagesTest, CreationBindsParamAndSendsCreateMessagesInOrderBeforeReturning) {
  // Only its address matters, as a value that can be recognised in the log.
  int object = 0;
  const std::string name = RegisterTestClass(BindingProc);
  HWND hwnd =
      Track(CreateWindowExA(0, name.c_str(), "Vel Mora", WS_VISIBLE | WS_CAPTION, 10, 10, 200, 200,
                            nullptr, nullptr, GetModuleHandleA(nullptr), &object));
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(MessagesOf(hwnd),
            (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE}));
  // Nothing is bound before WM_NCCREATE; from it on the slot holds the parameter.
  EXPECT_EQ(Log()[0].wParam, 0u);
  EXPECT_EQ(Log()[1].wParam, reinterpret_cast<WPARAM>(&object));
  EXPECT_EQ(Log()[2].wParam, reinterpret_cast<WPARAM>(&object));
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_USERDATA), reinterpret_cast<LONG_PTR>(&object));
  // DefWindowProcA's WM_NCCREATE sets the title; WS_VISIBLE shows the window.
  QWidget* widget = WidgetForTesting(hwnd);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->windowTitle(), QString("Vel Mora"));
  EXPECT_TRUE(widget->isVisible());
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE, 0);
}

// Refuses at the first point where a procedure can. WM_CREATE is then never sent, and WM_NCDESTROY
// follows without a WM_DESTROY.
LRESULT RefuseNcCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  RecordingProc(hwnd, message, wParam, lParam);
  return message == WM_NCCREATE ? FALSE : 0;
}
// Refuses with -1 one step later than RefuseNcCreate. The window has passed WM_NCCREATE by then,
// so it is taken down with both WM_DESTROY and WM_NCDESTROY.
LRESULT RefuseCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = RecordingProc(hwnd, message, wParam, lParam);
  return message == WM_CREATE ? -1 : result;
}

TEST_F(WindowMessagesTest, RefusedCreationGivesNoWindow) {
  const struct {
    WNDPROC proc;
    std::vector<UINT> messages;
  } cases[] = {
      {RefuseNcCreate, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCDESTROY}},
      {RefuseCreate, {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
  };
  for (const auto& c : cases) {
    // The handle is read from the first log entry below, so entries of the previous case must be
    // gone.
    Log().clear();
    const std::string name = RegisterTestClass(c.proc);
    EXPECT_EQ(CreateWindowExA(0, name.c_str(), "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr),
              nullptr);
    ASSERT_FALSE(Log().empty());
    // CreateWindowExA returned null, so the log is the only place where the short-lived handle can
    // be found.
    const HWND hwnd = Log().front().hwnd;
    EXPECT_EQ(MessagesOf(hwnd), c.messages);
    EXPECT_FALSE(IsWindow(hwnd));
  }
}

TEST_F(WindowMessagesTest, UnknownClassGivesNoWindow) {
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr),
            nullptr);
}

TEST_F(WindowMessagesTest, DestroySendsDestroyThenNcDestroyAndInvalidatesTheHandle) {
  HWND hwnd = CreateTestWindow();
  Log().clear();
  // Left in the queue on purpose: it must neither reach the procedure during the destruction nor
  // be found afterwards.
  PostMessageA(hwnd, WM_USER, 0, 0);
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(DestroyWindow(hwnd));
  // From here on the handle is stale; each call has to answer with zero, false or null.
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_USERDATA), 0);
  RECT rect;
  EXPECT_FALSE(GetClientRect(hwnd, &rect));
  EXPECT_EQ(WidgetForTesting(hwnd), nullptr);
  // A message posted to it before is gone with it.
  MSG msg;
  EXPECT_FALSE(win32::testing::PeekMessageForTesting(&msg, true));
}

TEST_F(WindowMessagesTest, ClearingCaptionAndFrameMakesTheWholeWindowClientArea) {
  const std::string name = RegisterTestClass(RecordingProc);
  constexpr DWORD kStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  HWND hwnd = Track(CreateWindowExA(0, name.c_str(), "t", kStyle, 412, 284, 200, 200, nullptr,
                                    nullptr, GetModuleHandleA(nullptr), nullptr));
  QWidget* widget = WidgetForTesting(hwnd);
  EXPECT_FALSE(widget->windowFlags() & Qt::FramelessWindowHint);
  const LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
  EXPECT_EQ(style, static_cast<LONG_PTR>(kStyle));
  // The mask clears the bits 0x00C40000, which are WS_CAPTION (0x00C00000) and WS_THICKFRAME
  // (0x00040000). SetWindowLongA returns the style as it was before.
  EXPECT_EQ(SetWindowLongA(hwnd, GWL_STYLE, style & 0xFF3BFFFF), style);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), static_cast<LONG_PTR>(WS_VISIBLE | WS_SYSMENU));
  EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint);
  // Qt hides a widget when setWindowFlags changes its flags, so the visibility is checked again
  // once the pending events have run.
  win32::testing::ProcessQtEventsForTesting();
  EXPECT_TRUE(widget->isVisible());
  RECT client;
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right - client.left, 200);
  EXPECT_EQ(client.bottom - client.top, 200);
  RECT window;
  ASSERT_TRUE(GetWindowRect(hwnd, &window));
  EXPECT_EQ(window.left, 412);
  EXPECT_EQ(window.top, 284);
  // 412 + 200 = 612 and 284 + 200 = 484: the window rectangle is as large as the client area, so
  // no frame is left around it.
  EXPECT_EQ(window.right, 612);
  EXPECT_EQ(window.bottom, 484);
}

TEST_F(WindowMessagesTest, UserDataIsPointerSizedAndStyleIsSignExtended) {
  HWND hwnd = Track(CreateTestWindow());
  // Needs more than 32 bits; a slot cut to 32 would lose the upper half, 0x12345678.
  const LONG_PTR wide = static_cast<LONG_PTR>(0x123456789ABCDEF0LL);
  EXPECT_EQ(SetWindowLongA(hwnd, GWL_USERDATA, wide), 0);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_USERDATA), wide);
  EXPECT_LT(GetWindowLongA(hwnd, GWL_STYLE), 0);  // WS_POPUP is the sign bit
}

TEST_F(WindowMessagesTest, DesktopRectIsTheTestOverrideOrTheScreen) {
  win32::testing::SetDesktopRectForTesting(RECT{0, 0, 1365, 767});
  RECT desk{};
  EXPECT_TRUE(GetWindowRect(GetDesktopWindow(), &desk));
  EXPECT_EQ(desk.right, 1365);
  EXPECT_EQ(desk.bottom, 767);
  // Without this the override would stay in force. The real screen's size is not known here, so
  // only a positive width is expected.
  win32::testing::ClearDesktopRectForTesting();
  EXPECT_TRUE(GetWindowRect(GetDesktopWindow(), &desk));
  EXPECT_GT(desk.right - desk.left, 0);
  EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

TEST_F(WindowMessagesTest, QueueKeepsOrderAndQuitComesLastWithItsCode) {
  HWND hwnd = Track(CreateTestWindow());
  Log().clear();
  PostMessageA(hwnd, WM_USER + 1, 11, 0);
  // Posted second but delivered last: GetMessageA gives out WM_QUIT only when no posted message is
  // left, and its code arrives in wParam.
  PostQuitMessage(7);
  PostMessageA(nullptr, WM_USER + 2, 0, 0);  // a thread message: no window
  PostMessageA(hwnd, WM_USER + 3, 0, 33);
  std::vector<UINT> taken;
  MSG msg;
  // GetMessageA returns 0 for WM_QUIT and so ends the loop, but it still fills msg, which is why
  // msg can be examined afterwards.
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    taken.push_back(msg.message);
    // The message without a window reaches no procedure, so three messages are taken but only two
    // are logged.
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(taken, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_USER + 1, WM_USER + 3}));
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x4), WM_USER, 0, 0));
}

// Doubling wParam shows in one number that the argument went in and the result came back: 21 gives
// 42 and 5 gives 10.
LRESULT AnswerUser(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return static_cast<LRESULT>(wParam * 2);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowMessagesTest, SendAndDispatchCallTheProcedureAndReturnItsResult) {
  HWND hwnd = Track(CreateTestWindow(AnswerUser));
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 21, 0), 42);
  // Filled in by hand, so DispatchMessageA is tested without the queue.
  const MSG msg{hwnd, WM_USER, 5, 0, 0, {}};
  EXPECT_EQ(DispatchMessageA(&msg), 10);
  // Unlisted messages get DefWindowProcA's answer.
  EXPECT_EQ(SendMessageA(hwnd, WM_RBUTTONDOWN, 0, 0), 0);
}

// Takes the next queued message. On an empty queue the expectation fails and the zeroed record is
// returned, so callers compare defined values.
MSG NextMessage() {
  MSG msg{};
  EXPECT_TRUE(win32::testing::PeekMessageForTesting(&msg, true));
  return msg;
}

TEST_F(WindowMessagesTest, MouseInputBecomesQueuedMessagesInClientCoordinates) {
  HWND hwnd = Track(CreateTestWindow());
  QWidget* widget = WidgetForTesting(hwnd);
  QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(30, 40));
  QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(30, 40));
  QTest::mousePress(widget, Qt::RightButton, {}, QPoint(199, 0));
  // During a drag the pointer can leave the window: coordinates are signed words.
  QMouseEvent outside(QEvent::MouseMove, QPointF(-5, -300), widget->mapToGlobal(QPointF(-5, -300)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // Sent straight to the widget, so the position outside its bounds arrives as it is. The event
  // carries no pressed button.
  QCoreApplication::sendEvent(widget, &outside);
  const struct {
    UINT message;
    int x, y;
  } expected[] = {{WM_LBUTTONDOWN, 30, 40},
                  {WM_LBUTTONUP, 30, 40},
                  {WM_RBUTTONDOWN, 199, 0},
                  {WM_MOUSEMOVE, -5, -300}};
  for (const auto& e : expected) {
    const MSG msg = NextMessage();
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, e.message);
    // The macro sign-extends the 16-bit word: -5 is stored as 0xFFFB and would read as 65531 if
    // taken as unsigned.
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), e.x);
    EXPECT_EQ(GET_Y_LPARAM(msg.lParam), e.y);
  }
}

TEST_F(WindowMessagesTest, DoubleClickWithoutTheClassStyleIsTwoPresses) {
  HWND hwnd = Track(CreateTestWindow());
  // What Qt delivers to a widget for a double click: press, release, double click, release.
  QWidget* widget = WidgetForTesting(hwnd);
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(99, 99));
  // Qt reports the second press as a double click event. Win32 sends WM_LBUTTONDBLCLK only to
  // classes with CS_DBLCLKS, so an ordinary WM_LBUTTONDOWN is expected here.
  QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(99, 99));
  QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(99, 99));
  std::vector<UINT> messages;
  MSG msg;
  while (win32::testing::PeekMessageForTesting(&msg, true)) messages.push_back(msg.message);
  EXPECT_EQ(messages,
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WindowMessagesTest, SystemCloseReachesTheProcedureAndDefaultDestroys) {
  HWND hwnd = Track(CreateTestWindow());
  QWidget* widget = WidgetForTesting(hwnd);
  Log().clear();
  widget->close();              // what the window manager's close (Alt+F4) amounts to
  EXPECT_TRUE(IsWindow(hwnd));  // Qt closes nothing by itself
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_CLOSE);
  // The default handling of WM_CLOSE destroys the window inside this call, so all three messages
  // are logged by the time it returns.
  DispatchMessageA(&msg);
  EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));
}

// The default procedure is still called after the window has gone, so it has to cope with a handle
// that died during the same message.
LRESULT DestroyOnClick(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) DestroyWindow(hwnd);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowMessagesTest, WindowDestroyedByItsOwnMessageLeavesNothingBehind) {
  HWND hwnd = Track(CreateTestWindow(DestroyOnClick));
  // Queues a press and a release. The window lives until the press is dispatched below, where it
  // is destroyed while its own procedure is still running.
  QTest::mouseClick(WidgetForTesting(hwnd), Qt::LeftButton, {}, QPoint(50, 50));
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(hwnd));
  // The release queued behind the press went with the window.
  EXPECT_FALSE(win32::testing::PeekMessageForTesting(&msg, true));
}

}  // namespace
}  // namespace layer_test
