// A real drop batch with the wait the program installs: while the files are worked on, Qt runs
// (the window shows its skin) but the main window handles nothing until the batch is over.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <string>

#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/keep_alive_wait.h"
#include "tests/support/convert.h"
#include "tests/support/scratch_folder.h"
#include "tests/window/app_test_support.h"

namespace fs = std::filesystem;

namespace app_test {
namespace {

using win32::testing::WidgetForTesting;

class BatchKeepAliveTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeWindow();
    GdipSetWaitFunction(&WaitKeepingWindowsAlive, &WakeKeepingWindowsAlive);
  }
  void TearDown() override {
    GdipSetWaitFunction(nullptr, nullptr);
    MainWindowTest::TearDown();
  }

  std::string Image(const std::string& name) {
    const fs::path path = scratch.path() / name;
    EXPECT_TRUE(test_support::Convert("-size 1600x1200 xc:tomato", path));
    return path.string();
  }
  bool Written(const std::string& name) const { return fs::exists(scratch.path() / name); }

  test_support::ScratchFolder scratch;
};

TEST_F(BatchKeepAliveTest, DuringTheFileLoopTheSkinIsShownAndAKeyWaitsUntilTheBatchReturned) {
  HDROP drop = win32::testing::CreateDropForTesting({Image("a.jpg"), Image("b.png")});
  bool confirmed = false;
  bool keyPosted = false;
  INT busyWhenPosted = -1;
  bool lastOutputWrittenWhenPosted = true;
  QRgb centreShown = 0;
  bool busyCursorShown = false;
  QWidget* widget = WidgetForTesting(main->window);

  // Once the dialog is confirmed no event loop runs but the waits inside the imaging calls.
  QTimer duringFiles;
  duringFiles.setInterval(0);
  QObject::connect(&duringFiles, &QTimer::timeout, [&] {
    if (!confirmed || keyPosted) return;
    keyPosted = true;
    busyWhenPosted = main->busy;
    lastOutputWrittenWhenPosted = Written("b_resized.png");
    busyCursorShown = QGuiApplication::overrideCursor() != nullptr &&
                      QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    centreShown = widget->grab().toImage().pixel(99, 99) & 0xFFFFFF;
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier));
  });
  duringFiles.start();
  win32::testing::RunWhenNextDialogIsUpForTesting([&](HWND dialog) {
    QTest::mouseClick(WidgetForTesting(GetDlgItem(dialog, IDOK)), Qt::LeftButton);
    confirmed = true;
  });
  main->HandleDrop(drop);
  duringFiles.stop();

  EXPECT_TRUE(Written("a_resized.jpg"));
  EXPECT_TRUE(Written("b_resized.png"));
  EXPECT_EQ(main->busy, 0);
  ASSERT_TRUE(keyPosted);
  EXPECT_EQ(busyWhenPosted, 1);
  EXPECT_FALSE(lastOutputWrittenWhenPosted);
  EXPECT_TRUE(busyCursorShown);
  EXPECT_EQ(centreShown, 0x639ACEu);  // the skin's blue, though the window could not paint

  // Still in the queue: nothing took it while the files were worked on.
  MSG msg;
  ASSERT_TRUE(win32::testing::PeekMessageForTesting(&msg, true));
  EXPECT_EQ(msg.hwnd, main->window);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('Q'));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace app_test
