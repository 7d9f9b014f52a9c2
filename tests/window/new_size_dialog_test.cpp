// The "Enter New Size" dialog as the program shows it: built from its template, driven by
// NewSizeDialogProc, answered by keys and clicks.
#include "app/new_size_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cctype>
#include <functional>
#include <string>

#include "resize/resize_settings.h"
#include "tests/window/app_test_support.h"

namespace app_test {
namespace {

using win32::testing::RunWhenNextDialogIsUpForTesting;
using win32::testing::WidgetForTesting;

// Drives the size dialog through its real dialog procedure and checks both the value
// DialogBoxParamA returns and the ResizeSettings record it leaves. The fixture's Show hands over
// an answer callback first and then enters the modal call, so the callback runs while the dialog
// is up and has to end it by a key, a click or EndDialog. The small helpers let those callbacks
// reach controls by id. One table of answers feeds a parameterised test; the single tests cover
// the opening defaults, the text length limit, tab order and the state of the owner window.
QWidget* Item(HWND dialog, int id) { return WidgetForTesting(GetDlgItem(dialog, id)); }

// Replaces a box's text with key events, as a user would. Backspace on the selection empties the
// box first, so an empty text still clears it although keyClicks then sends nothing.
void Type(HWND dialog, int id, const QString& text) {
  auto* box = qobject_cast<QLineEdit*>(Item(dialog, id));
  ASSERT_NE(box, nullptr);
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

// The focus moves before the key goes out because the meaning of Enter depends on it: on Cancel it
// ends the dialog with 2, on a size box or the check box with 1.
void Press(HWND dialog, int focusId, Qt::Key key) {
  SetFocus(GetDlgItem(dialog, focusId));
  QTest::keyClick(Item(dialog, focusId), key);
}

std::string BoxText(HWND dialog, int id) {
  char buffer[200] = {};
  GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
  return buffer;
}

class NewSizeDialogTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeWindow();
  }
  INT_PTR Show(ResizeSettings& settings, std::function<void(HWND)> answer) {
    // The callback has to be registered before the modal call below, which does not return until
    // the dialog has ended. That is also why passing the address of the caller's settings is
    // enough: the record outlives the dialog.
    RunWhenNextDialogIsUpForTesting(std::move(answer));
    return DialogBoxParamA(main->instance, MAKEINTRESOURCEA(kNewSizeDialogId), main->window,
                           NewSizeDialogProc, reinterpret_cast<LPARAM>(&settings));
  }
};

// Three different values, none of which an accepted answer in the table produces, so a stray write
// to the record or a swap of two fields shows up in the comparison.
constexpr ResizeSettings kUntouched{-11, -22, -33};

struct AnswerCase {
  const char* name;
  std::function<void(HWND)> answer;
  INT_PTR result;
  ResizeSettings settings;  // kUntouched where the record must be left alone
};

const AnswerCase kAnswers[] = {
    {"OK clicked",
     [](HWND d) { QTest::mouseClick(Item(d, IDOK), Qt::LeftButton); },
     1,
     {800, 800, 1}},
    {"Enter in the Width box",
     [](HWND d) { Press(d, kWidthBoxId, Qt::Key_Return); },
     1,
     {800, 800, 1}},
    {"Enter in the Height box",
     [](HWND d) { Press(d, kHeightBoxId, Qt::Key_Return); },
     1,
     {800, 800, 1}},
    {"Enter on the check box",
     [](HWND d) { Press(d, kPreserveRatioBoxId, Qt::Key_Return); },
     1,
     {800, 800, 1}},
    {"Cancel clicked", [](HWND d) { QTest::mouseClick(Item(d, IDCANCEL), Qt::LeftButton); }, 2,
     kUntouched},
    {"Enter on a focused Cancel", [](HWND d) { Press(d, IDCANCEL, Qt::Key_Return); }, 2,
     kUntouched},
    {"Esc", [](HWND d) { Press(d, kWidthBoxId, Qt::Key_Escape); }, 2, kUntouched},
    {"the caption's close button", [](HWND d) { WidgetForTesting(d)->close(); }, 2, kUntouched},
    {"typed sizes",
     [](HWND d) {
       Type(d, kWidthBoxId, "640");
       // Expected as 480: the leading blank is skipped and the conversion stops at the "p".
       Type(d, kHeightBoxId, " 480px");
       Press(d, kHeightBoxId, Qt::Key_Return);
     },
     1,
     {640, 480, 1}},
    {"both boxes emptied",
     [](HWND d) {
       // An empty box counts as 0 and does not keep the dialog from being accepted.
       Type(d, kWidthBoxId, "");
       Type(d, kHeightBoxId, "");
       QTest::mouseClick(Item(d, IDOK), Qt::LeftButton);
     },
     1,
     {0, 0, 1}},
    {"unticked",
     [](HWND d) {
       QTest::mouseClick(Item(d, kPreserveRatioBoxId), Qt::LeftButton);
       QTest::mouseClick(Item(d, IDOK), Qt::LeftButton);
     },
     1,
     {800, 800, 0}},
    {"unticked with the space bar",
     [](HWND d) {
       // Space toggles the focused check box but leaves the dialog open, so a second key is needed
       // to accept it.
       Press(d, kPreserveRatioBoxId, Qt::Key_Space);
       Press(d, kWidthBoxId, Qt::Key_Return);
     },
     1,
     {800, 800, 0}},
    {"negative and wrapping numbers",
     [](HWND d) {
       Type(d, kWidthBoxId, "-800");
       // 4294967297 is 2^32 + 1; the low 32 bits are kept, which gives 1.
       Type(d, kHeightBoxId, "4294967297");
       Press(d, kWidthBoxId, Qt::Key_Return);
     },
     1,
     {-800, 1, 1}},
    // The main window (disabled) is activated, as a click on it does, and "5", Enter go to
    // whichever window then has the keyboard: the dialog, its Width box still selected.
    {"the main window clicked, then 5 and Enter",
     [](HWND d) {
       // The dialog's transient parent is its owner's native window, so this activates the owner
       // without needing its handle.
       QWindow* dialog = WidgetForTesting(d)->windowHandle();
       dialog->transientParent()->requestActivate();
       // The activation it passes on comes back as the window system's events.
       const bool passed =
           QTest::qWaitFor([dialog] { return QGuiApplication::focusWindow() == dialog; }, 2000);
       QWindow* keyboard = QGuiApplication::focusWindow();
       if (!passed) {
         ADD_FAILURE() << "the keyboard is with "
                       << (keyboard ? keyboard->title().toStdString() : "nothing")
                       << ", not with the dialog";
         // The modal call would keep running if the callback just returned here. The 0 differs
         // from the expected 1, so the result check fails as well.
         EndDialog(d, 0);
         return;
       }
       // The keys go to the native window, not to a chosen widget, so Qt's own focus decides where
       // they land. "5" replaces the selected 800, giving {5, 800, 1}.
       QTest::keyClick(keyboard, Qt::Key_5);
       QTest::keyClick(keyboard, Qt::Key_Return);
     },
     1,
     {5, 800, 1}},
    {"typed then cancelled",
     [](HWND d) {
       // The text is already in the box when Esc arrives, so an unchanged record means that typing
       // alone does not write to it.
       Type(d, kWidthBoxId, "5");
       Press(d, kWidthBoxId, Qt::Key_Escape);
     },
     2, kUntouched},
};

class NewSizeDialogAnswerTest : public NewSizeDialogTest,
                                public testing::WithParamInterface<AnswerCase> {};

TEST_P(NewSizeDialogAnswerTest, GivesTheResultAndTheRecord) {
  const AnswerCase& c = GetParam();
  ResizeSettings settings = kUntouched;
  EXPECT_EQ(Show(settings, c.answer), c.result) << c.name;
  EXPECT_EQ(settings.width, c.settings.width) << c.name;
  EXPECT_EQ(settings.height, c.settings.height) << c.name;
  EXPECT_EQ(settings.preserveRatio, c.settings.preserveRatio) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Answers, NewSizeDialogAnswerTest, testing::ValuesIn(kAnswers),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ within the suite, so two table names must not become equal
                           // once the other characters are dropped. "Enter in the Width box"
                           // becomes "EnterintheWidthbox".
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST_F(NewSizeDialogTest, OpensWithTheDefaultsEveryTime) {
  // The first round leaves 123 and an unticked box behind; the second must open with 800 and the
  // tick again.
  for (int drop = 0; drop < 2; ++drop) {
    ResizeSettings settings = kUntouched;
    Show(settings, [drop](HWND d) {
      EXPECT_EQ(WidgetForTesting(d)->windowTitle(), "Enter New Size");
      EXPECT_EQ(BoxText(d, kWidthBoxId), "800");
      EXPECT_EQ(BoxText(d, kHeightBoxId), "800");
      EXPECT_EQ(SendMessageA(GetDlgItem(d, kPreserveRatioBoxId), BM_GETCHECK, 0, 0),
                static_cast<LRESULT>(BST_CHECKED));
      EXPECT_EQ(GetFocus(), GetDlgItem(d, kWidthBoxId));
      // What is typed now must not come back next time.
      Type(d, kWidthBoxId, "123");
      QTest::mouseClick(Item(d, kPreserveRatioBoxId), Qt::LeftButton);
      QTest::mouseClick(Item(d, IDOK), Qt::LeftButton);
      (void)drop;
    });
    EXPECT_EQ(settings.width, 123);
  }
}

TEST_F(NewSizeDialogTest, LongTextIsCutTo99CharactersBeforeConversion) {
  // 150 digits: only the first 99 count, and the value wraps modulo 2^32.
  std::string digits;
  // The digits cycle through 1 to 9 and hold no zero, so a cut at the wrong place changes the
  // value.
  for (int i = 0; i < 150; ++i) digits += static_cast<char>('1' + i % 9);
  // Unsigned arithmetic wraps by definition, where a signed overflow would be undefined; the
  // result is made signed only for the comparison.
  std::uint32_t expected = 0;
  for (int i = 0; i < 99; ++i)
    expected = expected * 10u + static_cast<std::uint32_t>(digits[i] - '0');

  ResizeSettings settings = kUntouched;
  Show(settings, [&](HWND d) {
    SetDlgItemTextA(d, kWidthBoxId, digits.c_str());
    Press(d, kWidthBoxId, Qt::Key_Return);
  });
  EXPECT_EQ(settings.width, static_cast<std::int32_t>(expected));
}

TEST_F(NewSizeDialogTest, TabFollowsTheTemplateOrder) {
  ResizeSettings settings = kUntouched;
  std::vector<HWND> visited;
  std::vector<HWND> expected;
  Show(settings, [&](HWND d) {
    expected = {GetDlgItem(d, IDCANCEL), GetDlgItem(d, kWidthBoxId), GetDlgItem(d, kHeightBoxId),
                GetDlgItem(d, kPreserveRatioBoxId), GetDlgItem(d, IDOK)};
    // Starting on the last control makes the first Tab wrap round to Cancel, so five Tabs pass
    // through all five controls and end on OK.
    SetFocus(GetDlgItem(d, IDOK));
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(
          QApplication::focusWidget() ? QApplication::focusWidget() : WidgetForTesting(d),
          Qt::Key_Tab);
      visited.push_back(GetFocus());
    }
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(visited, expected);
}

TEST_F(NewSizeDialogTest, OwnerIsDisabledWhileTheDialogRuns) {
  ResizeSettings settings = kUntouched;
  // Starts as true so that the check below fails if the callback never ran.
  bool ownerEnabledDuring = true;
  QPoint dialogAt;
  Show(settings, [&](HWND d) {
    ownerEnabledDuring = WidgetForTesting(main->window)->isEnabled();
    dialogAt = WidgetForTesting(d)->pos();
    EndDialog(d, IDCANCEL);
  });
  EXPECT_FALSE(ownerEnabledDuring);
  EXPECT_TRUE(WidgetForTesting(main->window)->isEnabled());
  // Over the top-left corner of the owner's client area.
  EXPECT_EQ(dialogAt, WidgetForTesting(main->window)->mapToGlobal(QPoint(0, 0)));
}

}  // namespace
}  // namespace app_test
