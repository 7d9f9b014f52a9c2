// The caption drag without a window manager, and file drops.
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstring>

#include "tests/window/layer_test_support.h"

namespace layer_test {
namespace {

using win32::testing::WidgetForTesting;

// Delivers the event at once, before returning. The local point is worked out from where the
// widget is now, so the same global point gives another local one after the window has moved. A
// move has no button that caused it, and the buttons argument is the state after the event, hence
// none for a release.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
  const QPointF local = widget->mapFromGlobal(QPointF(global));
  QMouseEvent event(type, local, QPointF(global),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Logs one entry before the move and one after it, so a log of size 1 means that SendMessageA has
// not returned yet.
LRESULT DragOnPress(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    Log().push_back({hwnd, WM_NCLBUTTONDOWN, 0, 0});
    SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    Log().push_back({hwnd, WM_NCLBUTTONDOWN, 1, 0});  // the move is over
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class MoveTest : public LayerTest {};

// Offscreen has no window manager: the layer moves the window itself.
TEST_F(MoveTest, WindowFollowsThePointerWithThePressOffsetUntilRelease) {
  HWND hwnd = Track(CreateTestWindow(DragOnPress));
  QWidget* widget = WidgetForTesting(hwnd);
  const QPoint start = widget->pos();
  const QPoint press = start + QPoint(50, 60);
  SendMouse(widget, QEvent::MouseButtonPress, press, Qt::LeftButton);
  bool releasedBeforeReturn = false;
  // The timer fires only when an event loop runs, and the test needs that to be the loop inside
  // the move. The moves and the release therefore arrive while DispatchMessageA below is still
  // busy, and the release lets it return.
  QTimer::singleShot(0, [&] {
    SendMouse(widget, QEvent::MouseMove, press + QPoint(10, 5), Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, press + QPoint(30, 20), Qt::LeftButton);
    releasedBeforeReturn = Log().size() == 1;
    SendMouse(widget, QEvent::MouseButtonRelease, press + QPoint(30, 20), Qt::NoButton);
  });
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  ASSERT_EQ(msg.message, WM_LBUTTONDOWN);
  DispatchMessageA(&msg);
  EXPECT_TRUE(releasedBeforeReturn);  // SendMessageA waited for the button to come up
  // The window sits at the pointer less the press offset: start + (50, 60) + (30, 20) - (50, 60).
  // The two moves are not added up, which would give (40, 25).
  EXPECT_EQ(widget->pos(), start + QPoint(30, 20));
  // The move used up the pointer's events: none of them became messages.
  EXPECT_FALSE(win32::testing::PeekMessageForTesting(&msg, true));
}

TEST_F(MoveTest, NoMoveOnceTheButtonIsUpAlready) {
  HWND hwnd = Track(CreateTestWindow(DragOnPress));
  QWidget* widget = WidgetForTesting(hwnd);
  const QPoint start = widget->pos();
  // Press and release both arrive before the press message is dispatched. A move begun after that
  // would have no release left to end it, so it must notice that the button is already up.
  SendMouse(widget, QEvent::MouseButtonPress, start + QPoint(50, 50), Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, start + QPoint(50, 50), Qt::NoButton);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  DispatchMessageA(&msg);  // returns at once
  EXPECT_EQ(widget->pos(), start);
}

TEST(DropQueryTest, CountLengthAndCutCopies) {
  const std::string second = "/home/u/na\xEFve \xE9t\xE9.JPG";  // not UTF-8: kept as bytes
  HDROP drop = win32::testing::CreateDropForTesting({"/tmp/a b.png", second});
  // An index of 0xFFFFFFFF asks for the number of files. With a real index and a null buffer the
  // answer is the length without the terminator, and an index past the end gives 0.
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), 12u);
  EXPECT_EQ(DragQueryFileA(drop, 1, nullptr, 0), second.size());
  EXPECT_EQ(DragQueryFileA(drop, 2, nullptr, 0), 0u);

  char buffer[1024];
  EXPECT_EQ(DragQueryFileA(drop, 1, buffer, sizeof(buffer)), second.size());
  EXPECT_EQ(std::string(buffer), second);
  // The size counts the terminator, so a buffer of n holds n - 1 characters: the 12 of the first
  // path need 13, and a size of 5 leaves "/tmp". The result is the number copied, not the full
  // length.
  const struct {
    UINT size;
    UINT copied;
    const char* text;
  } cuts[] = {{13, 12, "/tmp/a b.png"}, {12, 11, "/tmp/a b.pn"}, {5, 4, "/tmp"}, {1, 0, ""}};
  for (const auto& c : cuts) {
    // Filled with 'x' so that the string can only end where the call itself wrote a terminator.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(DragQueryFileA(drop, 0, buffer, c.size), c.copied);
    EXPECT_STREQ(buffer, c.text);
  }
  buffer[0] = 'x';
  EXPECT_EQ(DragQueryFileA(drop, 0, buffer, 0), 0u);
  EXPECT_EQ(buffer[0], 'x');  // no room, nothing written

  EXPECT_FALSE(win32::testing::IsDropFinishedForTesting(drop));
  DragFinish(drop);
  EXPECT_TRUE(win32::testing::IsDropFinishedForTesting(drop));
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 0u);
  DragFinish(drop);  // twice: ignored
}

// Plays a drop to a widget as Qt events and reads the files back from the handle that the
// resulting message carries.
class DropTest : public LayerTest {
 protected:
  // What a drop from a file manager delivers to the widget.
  static void Drop(QWidget* widget, const QByteArray& uriList, QPoint at) {
    // The events only point to this data. It can live on the stack because sendEvent handles each
    // one before it returns.
    QMimeData mime;
    mime.setData("text/uri-list", uriList);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
  }
  static std::vector<std::string> Paths(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      std::string path(DragQueryFileA(drop, i, nullptr, 0), '\0');
      // The size is one more than the length to make room for the terminator, which falls on the
      // string's own closing null. Passing just the length would cut off the last character.
      DragQueryFileA(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
      paths.push_back(path);
    }
    return paths;
  }
};

TEST_F(DropTest, OneDropIsOneMessageWithTheLocalFilesInOrderAsBytes) {
  HWND hwnd = Track(CreateTestWindow());
  DragAcceptFiles(hwnd, TRUE);
  EXPECT_TRUE(WidgetForTesting(hwnd)->acceptDrops());
  // Only three of the six lines name local files, those with an empty host or localhost. The
  // comment, the web address and the file on another host are left out. Escapes become plain
  // bytes: %20 a space, %E9 the single byte E9 although that is not valid UTF-8, and %C3%A9 two
  // bytes.
  Drop(WidgetForTesting(hwnd),
       "file:///tmp/b%20c.png\r\n"
       "# a comment line\r\n"
       "https://example.org/remote.png\r\n"
       "file://localhost/tmp/%E9t%C3%A9.jpg\r\n"
       "file://elsewhere/tmp/other.png\r\n"
       "file:///tmp/a.gif\r\n",
       QPoint(100, 100));
  MSG msg;
  ASSERT_TRUE(win32::testing::PeekMessageForTesting(&msg, true));
  EXPECT_EQ(msg.hwnd, hwnd);
  ASSERT_EQ(msg.message, WM_DROPFILES);
  HDROP drop = reinterpret_cast<HDROP>(msg.wParam);
  EXPECT_EQ(Paths(drop),
            (std::vector<std::string>{"/tmp/b c.png", "/tmp/\xE9t\xC3\xA9.jpg", "/tmp/a.gif"}));
  DragFinish(drop);
  // Three files came in one message, so the queue is empty after it.
  EXPECT_FALSE(win32::testing::PeekMessageForTesting(&msg, true));
}

TEST_F(DropTest, NothingArrivesOutsideTheShapeOrWithoutLocalFiles) {
  HWND hwnd = Track(CreateTestWindow());
  DragAcceptFiles(hwnd, TRUE);
  // The window owns the region after this call, so the test does not delete it.
  SetWindowRgn(hwnd, CreateEllipticRgn(0, 0, 200, 200), TRUE);
  // (2, 2) is about 139 from the centre of a circle of radius 100, so this drop fails by its place
  // alone. The next one is at the centre and fails only for want of a local file.
  Drop(WidgetForTesting(hwnd), "file:///tmp/a.png\r\n", QPoint(2, 2));
  Drop(WidgetForTesting(hwnd), "https://example.org/a.png\r\n", QPoint(100, 100));
  MSG msg;
  EXPECT_FALSE(win32::testing::PeekMessageForTesting(&msg, true));
}

TEST_F(DropTest, ADropLeftInTheQueueOfADestroyedWindowIsReleased) {
  // Not tracked, because the test destroys the window itself.
  HWND hwnd = CreateTestWindow();
  DragAcceptFiles(hwnd, TRUE);
  HDROP drop = win32::testing::CreateDropForTesting({"/tmp/x.png"});
  // Whoever reads this message would normally finish the drop. Here nobody does, so destroying the
  // window has to release it along with the queued message.
  PostMessageA(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  DestroyWindow(hwnd);
  EXPECT_TRUE(win32::testing::IsDropFinishedForTesting(drop));
}

}  // namespace
}  // namespace layer_test
