// The wait that keeps the windows alive while other threads work: nothing reaches a window
// procedure during it, what arrives meanwhile is handled afterwards in order, and the windows
// show their last frame and a busy cursor.
#include "platform/win32/keep_alive_wait.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "app/new_size_dialog.h"
#include "tests/window/layer_test_support.h"

namespace layer_test {
namespace {

using win32::testing::PeekMessageForTesting;
using win32::testing::ProcessQtEventsForTesting;
using win32::testing::WidgetForTesting;

// A stand-in for work on another thread: a timer in the wait's event loop runs the next step
// at each tick (as if the user did something meanwhile); a while after the last step, so that
// what the steps posted has been through Qt's event loop, the work is done and wakes the wait.
struct SlowWork {
  std::vector<std::function<void()>> steps;
  std::function<void()> everyTick;
  int ticks = 0;
  bool done = false;
  static constexpr int kTicksAfterLastStep = 50;

  static BOOL IsDone(void* context) { return static_cast<SlowWork*>(context)->done; }
  void Tick() {
    const int step = ticks++;
    if (everyTick) everyTick();
    if (step < static_cast<int>(steps.size())) steps[step]();
    if (step >= static_cast<int>(steps.size()) + kTicksAfterLastStep) {
      done = true;
      WakeKeepingWindowsAlive(this);
    }
  }
  void Run() {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (!done) Tick();
    });
    timer.start(1);
    WaitKeepingWindowsAlive(&SlowWork::IsDone, this);
  }
};

// A one-pixel bitmap of the colour, as LoadBitmapA would give it.
HBITMAP SolidBitmap(std::uint32_t rgb) {
  std::vector<unsigned char> dib(44, 0);
  dib[0] = 40;
  dib[4] = 1;   // width
  dib[8] = 1;   // height
  dib[12] = 1;  // planes
  dib[14] = 24;
  dib[40] = rgb & 0xFF;
  dib[41] = (rgb >> 8) & 0xFF;
  dib[42] = (rgb >> 16) & 0xFF;
  return win32::testing::CreateBitmapFromDibForTesting(dib);
}

// Records every message and paints the whole client area with the current bitmap, unless busy.
HBITMAP paintWith = nullptr;
bool turnPaintsAway = false;

LRESULT ColourProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({hwnd, message, wParam, lParam});
  if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (turnPaintsAway) return 0;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, paintWith);
  StretchBlt(dc, 0, 0, 200, 200, memory, 0, 0, 1, 1, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  EndPaint(hwnd, &paint);
  return 0;
}

constexpr std::uint32_t kFirstColour = 0x3366CC;
constexpr std::uint32_t kLaterColour = 0xCC6633;

class KeepAliveWaitTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    first = SolidBitmap(kFirstColour);
    later = SolidBitmap(kLaterColour);
    paintWith = first;
    turnPaintsAway = false;
    hwnd = Track(CreateTestWindow(ColourProc));
    widget = WidgetForTesting(hwnd);
    DragAcceptFiles(hwnd, TRUE);
    UpdateWindow(hwnd);
    ProcessQtEventsForTesting();
    Log().clear();
  }
  void TearDown() override {
    LayerTest::TearDown();
    DeleteObject(first);
    DeleteObject(later);
    paintWith = nullptr;
  }

  // The colour shown at a point; grabbing runs a paint event, as an exposure does.
  std::uint32_t Shown(int x, int y) { return widget->grab().toImage().pixel(x, y) & 0xFFFFFF; }

  std::vector<UINT> TakeQueued() {
    std::vector<UINT> messages;
    MSG msg;
    while (PeekMessageForTesting(&msg, true)) {
      messages.push_back(msg.message);
      if (msg.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(msg.wParam));
    }
    return messages;
  }

  void Post(QEvent* event) { QCoreApplication::postEvent(widget, event); }
  QMouseEvent* Mouse(QEvent::Type type, QPointF at) {
    return new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                           type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                           Qt::NoModifier);
  }

  HBITMAP first = nullptr;
  HBITMAP later = nullptr;
  HWND hwnd = nullptr;
  QWidget* widget = nullptr;
};

TEST_F(KeepAliveWaitTest, NothingReachesTheWindowAndWhatArrivedIsQueuedInOrder) {
  QMimeData dropped;
  dropped.setData("text/uri-list", "file:///tmp/a.png\r\n");
  std::size_t messagesDuringWait = 0;
  SlowWork work;
  work.steps = {
      [&] {
        Post(Mouse(QEvent::MouseButtonPress, {50, 60}));
      },
      [&] {
        Post(Mouse(QEvent::MouseButtonRelease, {50, 60}));
      },
      [&] { Post(new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier)); },
      [&] { widget->update(); },
      [&] { Post(new QCloseEvent); },
      [&] {
        const QPoint at(100, 100);
        Post(new QDragEnterEvent(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier));
        Post(new QDragMoveEvent(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier));
        Post(new QDropEvent(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier));
      },
      [&] { Post(new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier)); },
  };
  work.everyTick = [&] { messagesDuringWait += Log().size(); };
  work.Run();

  EXPECT_EQ(messagesDuringWait, 0u);
  EXPECT_TRUE(Log().empty());
  // Qt running on by itself still hands the window nothing: the paint waits for the queue.
  ProcessQtEventsForTesting();
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(TakeQueued(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CLOSE,
                                             WM_DROPFILES, WM_KEYUP}));
  ProcessQtEventsForTesting();
  EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(KeepAliveWaitTest, ExposuresShowTheLastFrameAndThePaintIsAskedForOnceTheQueueIsRead) {
  paintWith = later;  // what the window would paint now, if it were asked
  std::vector<std::uint32_t> shownDuringWait;
  SlowWork work;
  work.steps = {
      [&] { shownDuringWait.push_back(Shown(10, 10)); },
      [&] { widget->update(); },
      [&] { shownDuringWait.push_back(Shown(150, 190)); },
  };
  work.Run();
  EXPECT_EQ(shownDuringWait, (std::vector<std::uint32_t>{kFirstColour, kFirstColour}));
  EXPECT_TRUE(Log().empty());

  PostMessageA(hwnd, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ProcessQtEventsForTesting();
  EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  Log().clear();
  EXPECT_EQ(Shown(10, 10), kLaterColour);
}

TEST_F(KeepAliveWaitTest, APaintTurnedAwayShowsTheLastFrame) {
  paintWith = later;
  turnPaintsAway = true;
  EXPECT_EQ(Shown(100, 100), kFirstColour);
  EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_PAINT}));
  EXPECT_TRUE(win32::testing::HasTurnedAwayPaintForTesting(hwnd));
}

TEST_F(KeepAliveWaitTest, TheBusyCursorLastsFromTheFirstWaitUntilTheQueueIsRead) {
  const auto overriding = [] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr ? cursor->shape() : Qt::BitmapCursor;  // none: a shape we never set
  };
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  std::vector<Qt::CursorShape> seen;
  SlowWork draw;
  draw.everyTick = [&] { seen.push_back(overriding()); };
  SlowWork save = draw;
  draw.Run();
  // Between the two waits of one file the application reads nothing: the cursor stays.
  seen.push_back(overriding());
  ProcessQtEventsForTesting();
  seen.push_back(overriding());
  save.Run();
  seen.push_back(overriding());
  EXPECT_EQ(seen.size(), 2u * (SlowWork::kTicksAfterLastStep + 1) + 3u);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], Qt::WaitCursor) << i;

  TakeQueued();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Ends the dialog with the first command it gets, and remembers each.
std::vector<WORD> dialogCommands;
INT_PTR EndingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  dialogCommands.push_back(LOWORD(wParam));
  EndDialog(dialog, LOWORD(wParam));
  return TRUE;
}

TEST_F(KeepAliveWaitTest, ADialogsInputDuringTheWaitReachesItsProcedureOnlyAfterwards) {
  dialogCommands.clear();
  bool waited = false;
  std::vector<WORD> commandsDuringWait;
  win32::testing::RunWhenNextDialogIsUpForTesting([&](HWND dialog) {
    SlowWork work;
    QWidget* ok = WidgetForTesting(GetDlgItem(dialog, IDOK));
    QWidget* cancel = WidgetForTesting(GetDlgItem(dialog, IDCANCEL));
    work.steps = {[&] { QTest::mouseClick(ok, Qt::LeftButton); },
                  [&] { QTest::mouseClick(cancel, Qt::LeftButton); }};
    work.Run();
    commandsDuringWait = dialogCommands;
    waited = true;
  });
  const INT_PTR result = DialogBoxParamA(
      GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kNewSizeDialogId), hwnd, EndingDialogProc, 0);
  ASSERT_TRUE(waited);
  EXPECT_TRUE(commandsDuringWait.empty());
  EXPECT_EQ(result, IDOK);  // the first click, handled once the loop read its queue again
  EXPECT_EQ(dialogCommands.front(), IDOK);
}

// Work on a real thread: the wait sleeps in the event loop until the wake, instead of asking
// isDone on a timer (which asked about once a millisecond).
TEST_F(KeepAliveWaitTest, TheWaitSleepsUntilTheWorkWakesIt) {
  struct Work {
    std::atomic<bool> done{false};
    int asked = 0;
  } work;
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    work.done = true;
    WakeKeepingWindowsAlive(&work);
  });
  WaitKeepingWindowsAlive(
      [](void* context) -> BOOL {
        auto* w = static_cast<Work*>(context);
        ++w->asked;
        return w->done ? TRUE : FALSE;
      },
      &work);
  worker.join();
  EXPECT_TRUE(work.done);
  EXPECT_LE(work.asked, 10);
  TakeQueued();
}

TEST_F(KeepAliveWaitTest, WorkAlreadyDoneReturnsAtOnceWithoutABusyPeriod) {
  WaitKeepingWindowsAlive([](void*) -> BOOL { return TRUE; }, nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
}  // namespace layer_test
