// One drop from the dialog to the last file: what is written, in which order, and that the
// drop is released and busy cleared on every path.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/new_size_dialog.h"
#include "platform/gdiplus/decode/decoder.h"
#include "tests/support/convert.h"
#include "tests/support/scratch_folder.h"
#include "tests/window/app_test_support.h"

namespace fs = std::filesystem;

namespace app_test {
namespace {

using win32::testing::CreateDropForTesting;
using win32::testing::IsDropFinishedForTesting;
using win32::testing::RunWhenNextDialogIsUpForTesting;
using win32::testing::WidgetForTesting;

class DropBatchTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeWindow();
  }

  fs::path Image(const std::string& name, const std::string& size) {
    const fs::path path = dir / name;
    EXPECT_TRUE(test_support::Convert("-size " + size + " xc:tomato", path));
    return path;
  }

  // Drops the paths, answers the dialog with `answer`, and notes busy while it is up.
  void Drop(const std::vector<std::string>& paths, std::function<void(HWND)> answer) {
    drop = CreateDropForTesting(paths);
    RunWhenNextDialogIsUpForTesting([this, answer](HWND d) {
      busyDuringDialog = main->busy;
      answer(d);
    });
    main->HandleDrop(drop);
  }

  static void PressOk(HWND d) {
    QTest::mouseClick(WidgetForTesting(GetDlgItem(d, IDOK)), Qt::LeftButton);
  }
  static void PressCancel(HWND d) {
    QTest::mouseClick(WidgetForTesting(GetDlgItem(d, IDCANCEL)), Qt::LeftButton);
  }

  std::pair<std::uint32_t, std::uint32_t> SizeOf(const fs::path& path) {
    std::unique_ptr<gdiplus::Decoder> decoder;
    if (gdiplus::OpenDecoder(path.string(), decoder) != Ok) return {0, 0};
    return {decoder->info().width, decoder->info().height};
  }

  std::vector<std::string> Listing() const { return scratch.Names(); }

  test_support::ScratchFolder scratch;
  const fs::path dir = scratch.path();
  HDROP drop = nullptr;
  INT busyDuringDialog = -1;
};

TEST_F(DropBatchTest, CancelWritesNothingAndReleasesTheDrop) {
  const fs::path a = Image("a.png", "40x30");
  Drop({a.string()}, PressCancel);
  EXPECT_EQ(Listing(), std::vector<std::string>{"a.png"});
  EXPECT_TRUE(IsDropFinishedForTesting(drop));
  EXPECT_EQ(busyDuringDialog, 1);
  EXPECT_EQ(main->busy, 0);
}

TEST_F(DropBatchTest, EveryFileIsResizedInOrderAndANonImageIsPassedOver) {
  const fs::path first = Image("first.jpg", "1024x768");
  std::ofstream(dir / "middle.jpg") << "not a picture";
  const fs::path third = Image("third.png", "300x600");
  Drop({first.string(), (dir / "middle.jpg").string(), third.string()}, PressOk);

  EXPECT_EQ(Listing(), (std::vector<std::string>{"first.jpg", "first_resized.jpg", "middle.jpg",
                                                 "third.png", "third_resized.png"}));
  // Each file gets its own size from its own proportions under the same settings.
  EXPECT_EQ(SizeOf(dir / "first_resized.jpg"), std::pair(800u, 600u));
  EXPECT_EQ(SizeOf(dir / "third_resized.png"), std::pair(400u, 800u));
  EXPECT_LE(fs::last_write_time(dir / "first_resized.jpg"),
            fs::last_write_time(dir / "third_resized.png"));
  EXPECT_TRUE(IsDropFinishedForTesting(drop));
  EXPECT_EQ(busyDuringDialog, 1);
  EXPECT_EQ(main->busy, 0);
}

TEST_F(DropBatchTest, EachDropAsksAnewWithTheDefaults) {
  const fs::path a = Image("a.png", "100x50");
  Drop({a.string()}, [](HWND d) {
    SetDlgItemTextA(d, kWidthBoxId, "50");
    PressOk(d);
  });
  EXPECT_EQ(SizeOf(dir / "a_resized.png"), std::pair(50u, 25u));

  std::string widthShown;
  Drop({a.string()}, [&](HWND d) {
    char text[16] = {};
    GetDlgItemTextA(d, kWidthBoxId, text, sizeof text);
    widthShown = text;
    PressOk(d);
  });
  EXPECT_EQ(widthShown, "800");
  EXPECT_EQ(SizeOf(dir / "a_resized.png"), std::pair(800u, 400u));  // written anew
}

TEST_F(DropBatchTest, EmptyDropStillShowsTheDialogOnce) {
  int dialogs = 0;
  Drop({}, [&](HWND d) {
    ++dialogs;
    PressOk(d);
  });
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(IsDropFinishedForTesting(drop));
  EXPECT_EQ(main->busy, 0);
}

// Without a pointer: every key goes where the focus is, from where the dialog put it.
TEST_F(DropBatchTest, TheKeyboardAloneGivesTheStretchedCopy) {
  const fs::path photo = Image("photo.jpg", "1024x768");
  std::string focusAtStart;
  Drop({photo.string()}, [&](HWND d) {
    focusAtStart = GetFocus() == GetDlgItem(d, kWidthBoxId) ? "Width" : "elsewhere";
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    };
    key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "640");
    key(Qt::Key_Tab);    // the Height box
    key(Qt::Key_Tab);    // preserve ratio?
    key(Qt::Key_Space);  // unticked
    key(Qt::Key_Return);
  });
  EXPECT_EQ(focusAtStart, "Width");
  EXPECT_EQ(SizeOf(dir / "photo_resized.jpg"), std::pair(640u, 800u));
  EXPECT_TRUE(IsDropFinishedForTesting(drop));
}

TEST_F(DropBatchTest, PathTooLongForTheBufferIsPassedOverNotCut) {
  // A real file whose path needs more than 1023 bytes; its first 1023 bytes would name
  // something else entirely.
  fs::path deep = dir;
  while (deep.string().size() < 1000) deep /= std::string(200, 'd');
  fs::create_directories(deep);
  const fs::path longPath = deep / (std::string(60, 'x') + ".png");
  ASSERT_GT(longPath.string().size(), 1023u);
  ASSERT_TRUE(test_support::Convert("-size 20x20 xc:red", longPath));
  const fs::path shortOne = Image("short.png", "20x10");

  Drop({longPath.string(), shortOne.string()}, PressOk);
  EXPECT_FALSE(fs::exists(deep / (std::string(60, 'x') + "_resized.png")));
  EXPECT_TRUE(fs::exists(dir / "short_resized.png"));
  std::size_t entries = 0;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    ++entries;
  }
  // The chain of folders, the long file, short.png and its output: nothing else appeared.
  std::size_t folders = 0;
  for (fs::path p = deep; p != dir; p = p.parent_path()) ++folders;
  EXPECT_EQ(entries, folders + 3);
}

}  // namespace
}  // namespace app_test
