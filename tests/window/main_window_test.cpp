// The program's main window: placement, shape, creation, its message table and painting.
#include <QImage>
#include <QWidget>

#include "tests/window/app_test_support.h"

namespace app_test {
namespace {

using win32::testing::ProcessQtEventsForTesting;
using win32::testing::SetDesktopRectForTesting;
using win32::testing::WidgetForTesting;

struct CentringCase {
  RECT desktop;
  RECT expected;
};

// The expected edges follow (size - 200) / 2 and (size + 200) / 2, each halved by itself. A width
// of 1365 gives 582 and 782, with the half pixel dropped from both.
class CentringTest : public MainWindowTest, public testing::WithParamInterface<CentringCase> {};

TEST_P(CentringTest, CentresEachEdgeOnTheDesktop) {
  SetDesktopRectForTesting(GetParam().desktop);
  MakeWindow(/*create=*/false);
  const RECT& want = GetParam().expected;
  EXPECT_EQ(windowRect.left, want.left);
  EXPECT_EQ(windowRect.top, want.top);
  EXPECT_EQ(windowRect.right, want.right);
  EXPECT_EQ(windowRect.bottom, want.bottom);
}

INSTANTIATE_TEST_SUITE_P(Desktops, CentringTest,
                         testing::Values(CentringCase{{0, 0, 1024, 768}, {412, 284, 612, 484}},
                                         CentringCase{{0, 0, 1920, 1080}, {860, 440, 1060, 640}},
                                         CentringCase{{0, 0, 1365, 767}, {582, 283, 782, 483}},
                                         // (199 - 200) / 2 truncates to 0: the window is 199 wide.
                                         CentringCase{{0, 0, 199, 600}, {0, 200, 199, 400}},
                                         // The desktop's own origin is not added back.
                                         CentringCase{{100, 50, 1124, 818}, {412, 284, 612, 484}}));

TEST_F(MainWindowTest, ShapeIsASquareWithCornersRoundedToTen) {
  MakeWindow();
  const QRegion mask = WidgetForTesting(main->window)->mask();
  // An empty region contains no point, so without this check the outside points below would pass
  // even for a window with no mask at all.
  ASSERT_FALSE(mask.isEmpty());
  // The shape spans 0 to 199 on both axes, so x = 200 is already outside. On the diagonal the
  // corner is cut between 2 and 3 at the top left and between 197 and 196 at the bottom right,
  // which pins how deep the rounding goes.
  for (const QPoint outside : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 199), QPoint(199, 199),
                               QPoint(2, 2), QPoint(197, 197), QPoint(200, 100)}) {
    EXPECT_FALSE(mask.contains(outside)) << outside.x() << "," << outside.y();
  }
  for (const QPoint inside :
       {QPoint(100, 0), QPoint(0, 100), QPoint(199, 100), QPoint(100, 199), QPoint(10, 0),
        QPoint(9, 0), QPoint(3, 3), QPoint(196, 196), QPoint(99, 99)}) {
    EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
  }
}

TEST_F(MainWindowTest, CreateMakesAFramelessCentredWindowBoundToTheObject) {
  MakeWindow();
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(main->window, GWL_STYLE)), WS_VISIBLE | WS_SYSMENU);
  EXPECT_EQ(GetWindowLongA(main->window, GWL_USERDATA), reinterpret_cast<LONG_PTR>(main.get()));
  RECT screen{};
  GetWindowRect(main->window, &screen);
  // 412 and 284 are the centred position on a 1024 x 768 desktop: (1024 - 200) / 2 and (768 - 200)
  // / 2.
  EXPECT_EQ(screen.left, 412);
  EXPECT_EQ(screen.top, 284);
  EXPECT_EQ(screen.right - screen.left, 200);
  EXPECT_EQ(screen.bottom - screen.top, 200);
  // A client rectangle starts at (0, 0), so right and bottom are its width and height. Being equal
  // to the window's size, they show that no frame takes up room.
  RECT client{};
  GetClientRect(main->window, &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_EQ(WidgetForTesting(main->window)->windowTitle(), "Vel Mora");
  EXPECT_NE(main->skin, nullptr);
}

// Calls the window procedure directly instead of going through the queue, so that its result can
// be checked. The point is packed as in a real message, x in the low word and y in the high one.
LRESULT CloseBoxClick(MainWindow& main, int x, int y) {
  return main.WindowProc(main.window, WM_LBUTTONDOWN, 0,
                         MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

TEST_F(MainWindowTest, ClickInTheCloseBoxQuitsWithOne) {
  MakeWindow();
  // The four corners of the hot spot and two points within it: x runs from 176 to 194 and y from 6
  // to 19, ends included. The drag test below takes points one pixel beyond each side.
  for (const auto& [x, y] :
       {std::pair{176, 6}, {194, 6}, {176, 19}, {194, 19}, {189, 12}, {183, 12}}) {
    EXPECT_EQ(CloseBoxClick(*main, x, y), 0);
    EXPECT_EQ(TakeQuitCode(), 1) << x << "," << y;
    EXPECT_TRUE(IsWindow(main->window));  // the window stays for teardown
  }
}

// Records a drag request instead of starting one.
std::vector<WPARAM> dragRequests;
LRESULT DragRecorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCLBUTTONDOWN) {
    dragRequests.push_back(wParam);
    // Answering here keeps the message from DefWindowProcA, which would begin moving the window.
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(MainWindowTest, ClickOutsideTheCloseBoxDragsTheWindow) {
  MakeWindow();
  WNDCLASSEXA recorder{};
  recorder.cbSize = sizeof recorder;
  recorder.lpfnWndProc = DragRecorder;
  recorder.lpszClassName = "DragRecorder";
  RegisterClassExA(&recorder);
  HWND probe = CreateWindowExA(0, "DragRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  dragRequests.clear();
  // Just outside the hot spot on each side, the bull's-eye, and a negative coordinate.
  const std::pair<int, int> points[] = {{175, 10}, {195, 10}, {180, 5}, {180, 20},
                                        {99, 99},  {0, 0},    {-3, 12}};
  for (const auto& [x, y] : points) {
    // The main window's procedure gets the probe's handle, so the drag request it sends lands in
    // DragRecorder. The -3 travels as 0xFFFD, the way a mouse message carries a negative
    // coordinate.
    main->WindowProc(probe, WM_LBUTTONDOWN, 0,
                     MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  }
  // No message is pumped between the clicks and this check, so each request has to be sent, not
  // posted.
  EXPECT_EQ(dragRequests, std::vector<WPARAM>(std::size(points), HTCAPTION));
  EXPECT_EQ(TakeQuitCode(), -1);
  DestroyWindow(probe);
}

TEST_F(MainWindowTest, ExitCommandQuitsWithEighteenWhateverTheHighWord) {
  MakeWindow();
  for (const WORD high : {0, 1, 0xFFFF}) {
    // The command is the low word alone: 40002 is 0x9C42, so with a high word of 0xFFFF the
    // parameter is 0xFFFF9C42 and must still match.
    EXPECT_EQ(main->WindowProc(main->window, WM_COMMAND, MAKEWPARAM(40002, high), 0), 0);
    EXPECT_EQ(TakeQuitCode(), 18);
  }
  for (const WORD other : {0, 1, 2, 40001, 40003}) {
    EXPECT_EQ(main->WindowProc(main->window, WM_COMMAND, MAKEWPARAM(other, 0), 0), 0);
    // -1 means that no quit was asked for. It also shows that taking the 18 above used it up.
    EXPECT_EQ(TakeQuitCode(), -1);
  }
}

TEST_F(MainWindowTest, SystemCloseDestroysTheWindowAndQuitsWithEighteen) {
  MakeWindow();
  HWND window = main->window;
  // Sent, not posted, so the window is gone when the call returns. This way out gives the exit
  // command's 18, not the close box's 1.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(TakeQuitCode(), 18);
  main.reset();  // teardown does not destroy the destroyed window again
}

TEST_F(MainWindowTest, UnlistedMessagesGetTheDefaultResult) {
  MakeWindow();
  for (const UINT message : {WM_RBUTTONDOWN, WM_MOUSEMOVE, WM_KEYDOWN, WM_USER + 7}) {
    // The expected value comes from DefWindowProcA with the same arguments, so the test holds
    // whatever the default result for a message is.
    EXPECT_EQ(main->WindowProc(main->window, message, 3, MAKELPARAM(5, 6)),
              DefWindowProcA(main->window, message, 3, MAKELPARAM(5, 6)));
  }
  EXPECT_EQ(TakeQuitCode(), -1);
}

TEST_F(MainWindowTest, PaintIsTurnedAwayWhileBusyAndDoneOnceCleared) {
  MakeWindow();
  // Grabbing the widget runs a paint event, so reading a pixel also makes the window paint. The
  // mask drops the alpha byte and leaves 0xRRGGBB.
  const auto pixel = [&](int x, int y) {
    return WidgetForTesting(main->window)->grab().toImage().pixel(x, y) & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(99, 99), 0x639ACEu);  // the skin's blue (99, 154, 206)
  EXPECT_EQ(pixel(5, 100), 0xFFFFFFu);

  // Busy has to be set before the window is invalidated, so that the paint this causes meets it
  // and is turned away.
  main->busy = 1;
  win32::testing::InvalidateForTesting(main->window);
  ProcessQtEventsForTesting();
  EXPECT_TRUE(win32::testing::HasTurnedAwayPaintForTesting(main->window));

  main->busy = 0;
  // Clearing busy does not repaint by itself: the paint is asked for again once the application
  // reads its queue. The posted message gives GetMessageA something to return, as it would
  // otherwise block.
  PostMessageA(main->window, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  DispatchMessageA(&msg);
  ProcessQtEventsForTesting();
  EXPECT_FALSE(win32::testing::HasTurnedAwayPaintForTesting(main->window));
  EXPECT_EQ(pixel(99, 99), 0x639ACEu);
}

}  // namespace
}  // namespace app_test
