// Dialogs built from a template of the test's own: controls, units, keys, focus, the loop,
// what assistive technology reads.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <string>

#include "tests/window/layer_test_support.h"

namespace layer_test {
namespace {

using win32::testing::HandleForTesting;
using win32::testing::RunWhenNextDialogIsUpForTesting;
using win32::testing::WidgetForTesting;

constexpr WORD kTemplateId = 900;
constexpr int kEdit1 = 1001, kEdit2 = 1002, kCheck = 1003;

// Lays out a DLGTEMPLATEEX the way a resource compiler does.
class TemplateBytes {
 public:
  // Writes the header up to and including the font. DS_SETFONT is forced on because the font
  // fields are always written: without the flag a reader would take them for the first item.
  TemplateBytes(DWORD style, int cx, int cy, const std::u16string& title) {
    Word(1);
    Word(0xFFFF);
    Dword(0);  // help id
    Dword(0);  // extended style
    Dword(style | DS_SETFONT);
    // The number of items is not known yet, so a zero word is written and its offset, 16 after the
    // five fields above, is kept for Item to fill in.
    countAt_ = bytes_.size();
    Word(0);
    for (int v : {0, 0, cx, cy}) Word(static_cast<WORD>(v));
    Word(0);  // no menu
    Word(0);  // the dialog class
    String(title);
    Word(8);              // points
    Word(400);            // weight
    bytes_.push_back(0);  // not italic
    bytes_.push_back(1);  // DEFAULT_CHARSET
    String(u"MS Shell Dlg");
  }
  // Appends one control and counts it in the header. Each item must start on a 4-byte boundary, so
  // zero bytes are added first: after 70 bytes, two of them. Items must be added in the order
  // wanted for Tab and for the pairing of labels with boxes.
  TemplateBytes& Item(WORD classOrdinal, const std::u16string& title, int id, DWORD style, int x,
                      int y, int cx, int cy) {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    Dword(0);
    Dword(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    for (int v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
    Dword(static_cast<DWORD>(id));
    // This marker says that the class follows as an ordinal and not as a name: 0x80 for a button,
    // 0x81 for an edit box, 0x82 for a static text.
    Word(0xFFFF);
    Word(classOrdinal);
    String(title);
    Word(0);  // no creation data
    ++count_;
    // Only the low byte of the count word is written, which holds for up to 255 items.
    bytes_[countAt_] = static_cast<unsigned char>(count_);
    return *this;
  }
  // Returns a copy, because in the chained uses the builder is a temporary that is gone at the end
  // of the expression.
  std::vector<unsigned char> bytes() const { return bytes_; }

 private:
  // Low byte first, as the format stores its numbers: the weight 400 (0x0190) becomes 90 01.
  void Word(WORD v) {
    bytes_.push_back(static_cast<unsigned char>(v & 0xFF));
    bytes_.push_back(static_cast<unsigned char>(v >> 8));
  }
  void Dword(DWORD v) {
    Word(static_cast<WORD>(v & 0xFFFF));
    Word(static_cast<WORD>(v >> 16));
  }
  // One word for each UTF-16 unit and a zero word at the end. An empty string is the zero word
  // alone.
  void String(const std::u16string& s) {
    for (char16_t c : s) Word(static_cast<WORD>(c));
    Word(0);
  }
  std::vector<unsigned char> bytes_;
  std::size_t countAt_ = 0;
  int count_ = 0;
};

// The same shape as the program's size dialog, in its order.
std::vector<unsigned char> SizeDialog() {
  // OK comes first and has WS_TABSTOP, so it is the control that WM_INITDIALOG names. The label
  // has the id -1 and no WS_TABSTOP, so Tab passes it by.
  return TemplateBytes(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_FIXEDSYS, 125, 77,
                       u"Enter New Size")
      .Item(0x80, u"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 16, 56, 45, 14)
      .Item(0x80, u"Cancel", IDCANCEL, WS_TABSTOP, 67, 56, 42, 14)
      .Item(0x82, u"Width", -1, WS_GROUP, 11, 11, 20, 8)
      .Item(0x81, u"", kEdit1, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 35, 8, 83, 14)
      .Item(0x81, u"", kEdit2, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 35, 26, 83, 14)
      .Item(0x80, u"check", kCheck, WS_TABSTOP | BS_AUTOCHECKBOX, 25, 43, 65, 10)
      .bytes();
}

// What the dialog procedure saw, and how it answers.
struct Script {
  // The answer to WM_INITDIALOG: TRUE leaves the focus to the layer, FALSE keeps it where the
  // procedure put it.
  bool initReturn = TRUE;
  int focusAtInit = 0;  // a control to SetFocus at WM_INITDIALOG
  // This flag and the next start as the opposite of what the test expects, so a WM_INITDIALOG that
  // never arrives makes it fail.
  bool controlsAtInit = false;
  bool visibleAtInit = true;
  WPARAM initWParam = 0;
  LPARAM initLParam = 0;
  std::vector<std::pair<WPARAM, LPARAM>> commands;
};
// The running test's Script. A window procedure is a plain function and cannot capture the
// fixture, so it reaches the state through this pointer, which is set only between SetUp and
// TearDown.
Script* script = nullptr;

// Records what arrives in the current Script and ends the dialog on OK or Cancel. Other commands
// are recorded and left unhandled, so the dialog stays up.
INT_PTR ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      script->initWParam = wParam;
      script->initLParam = lParam;
      script->controlsAtInit = GetDlgItem(dialog, kCheck) != nullptr;
      script->visibleAtInit = WidgetForTesting(dialog)->isVisible();
      SetWindowLongA(dialog, GWL_USERDATA, lParam);
      if (script->focusAtInit != 0) SetFocus(GetDlgItem(dialog, script->focusAtInit));
      return script->initReturn;
    case WM_COMMAND:
      script->commands.emplace_back(wParam, lParam);
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // The added 100 shows that the result came through this procedure: OK (1) gives 101 and
        // Cancel (2) gives 102, unlike the 0, 1 and 5 that tests pass to EndDialog themselves.
        EndDialog(dialog, static_cast<INT_PTR>(wParam) + 100);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

class DialogTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    script = &state;
    win32::testing::SetDialogTemplateForTesting(kTemplateId, SizeDialog());
    owner = Track(CreateTestWindow());
  }
  void TearDown() override {
    // The pointer refers to a member of this fixture and must not outlive it.
    script = nullptr;
    LayerTest::TearDown();
  }
  // Runs the template's dialog and returns the value it was ended with. The callback is registered
  // first because DialogBoxParamA returns only when the dialog has closed. It follows that whileUp
  // has to end the dialog, directly or through a key or click; it runs while this call is still
  // waiting, so it may use the caller's locals by reference.
  INT_PTR Run(std::function<void(HWND)> whileUp, LPARAM param = 0) {
    RunWhenNextDialogIsUpForTesting(std::move(whileUp));
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTemplateId), owner,
                           ScriptedProc, param);
  }
  static QWidget* Item(HWND dialog, int id) { return WidgetForTesting(GetDlgItem(dialog, id)); }
  // Moves the focus through the layer first, so that the control that gets the key is also the
  // focused one, on which the meaning of Enter depends.
  static void Key(HWND dialog, int focusId, Qt::Key key) {
    SetFocus(GetDlgItem(dialog, focusId));
    QTest::keyClick(Item(dialog, focusId), key);
  }
  Script state;
  HWND owner = nullptr;
};

TEST_F(DialogTest, ControlsFollowTheTemplateInDialogUnitsOverTheOwner) {
  HWND seen = nullptr;
  const INT_PTR result = Run(
      [&](HWND d) {
        seen = d;
        auto* dialog = qobject_cast<QDialog*>(WidgetForTesting(d));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString("Enter New Size"));
        EXPECT_TRUE(dialog->isVisible());
        // A modal dialog disables its owner. The widget and the style bits are two views of that
        // state and must agree, here and again after the dialog has closed.
        EXPECT_FALSE(WidgetForTesting(owner)->isEnabled());
        EXPECT_NE(GetWindowLongA(owner, GWL_STYLE) & WS_DISABLED, 0);
        // Units from the desktop's own interface font at its own size (not the template's 8
        // points), as the platform measures its own.
        const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        EXPECT_EQ(dialog->font().pointSizeF(), font.pointSizeF());
        EXPECT_EQ(dialog->font().family(), font.family());
        const QFontMetrics metrics(font);
        // The average letter width, rounded. Dividing the width of the 52 letters by 26 gives
        // twice the average, and adding 1 before halving rounds it: 390 pixels give 15, then 16 /
        // 2 = 8.
        const int baseX =
            (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                 26 +
             1) /
            2;
        const int baseY = metrics.height();
        // A horizontal unit is a quarter of baseX and a vertical one an eighth of baseY; adding
        // half the divisor rounds to the nearest pixel. With a baseX of 7, 125 units are (875 + 2)
        // / 4 = 219.
        const auto px = [](int units, int base, int div) { return (units * base + div / 2) / div; };
        EXPECT_EQ(dialog->size(), QSize(px(125, baseX, 4), px(77, baseY, 8)));
        auto* ok = qobject_cast<QPushButton*>(Item(d, IDOK));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->geometry(),
                  QRect(px(16, baseX, 4), px(56, baseY, 8), px(45, baseX, 4), px(14, baseY, 8)));
        EXPECT_EQ(ok->text(), QString("OK"));
        EXPECT_NE(qobject_cast<QCheckBox*>(Item(d, kCheck)), nullptr);
        auto* edit = qobject_cast<QLineEdit*>(Item(d, kEdit1));
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->hasFrame());
        auto* label = qobject_cast<QLabel*>(Item(d, -1));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString("Width"));
        // At (0, 0) of the owner's client area.
        EXPECT_EQ(dialog->pos(), WidgetForTesting(owner)->mapToGlobal(QPoint(0, 0)));
        // The 77 given to Run came with WM_INITDIALOG, where ScriptedProc stored it in the window.
        EXPECT_EQ(GetWindowLongA(d, GWL_USERDATA), 77);
        EndDialog(d, 5);
      },
      77);
  EXPECT_EQ(result, 5);
  EXPECT_TRUE(state.controlsAtInit);
  // WM_INITDIALOG comes when the controls exist but before the dialog is shown, so a procedure can
  // fill them in unseen.
  EXPECT_FALSE(state.visibleAtInit);
  EXPECT_EQ(state.initLParam, 77);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_TRUE(WidgetForTesting(owner)->isEnabled());
  EXPECT_EQ(GetWindowLongA(owner, GWL_STYLE) & WS_DISABLED, 0);
}

// On Wayland the dialog draws its caption itself: frameless, the caption above the client
// area (which keeps the template's size and places), and its close button closes as Cancel;
// a press elsewhere on it is the compositor's move and sends nothing.
TEST_F(DialogTest, OwnCaptionSitsAboveTheClientAreaAndClosesAsCancel) {
  QSize plainSize;
  QRect plainOk;
  // A first run without the own caption gives the size and the place of OK to compare with.
  Run([&](HWND d) {
    plainSize = WidgetForTesting(d)->size();
    plainOk = Item(d, IDOK)->geometry();
    EndDialog(d, 0);
  });
  win32::testing::SetOwnDialogCaptionForTesting(true);
  const INT_PTR result = Run([&](HWND d) {
    QWidget* dialog = WidgetForTesting(d);
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    QWidget* caption = dialog->childAt(2, 2);
    // The dialog is ended before the early return, because Run does not come back while it is
    // open.
    if (caption == nullptr) {
      ADD_FAILURE() << "no caption at the dialog's top";
      EndDialog(d, 0);
      return;
    }
    EXPECT_EQ(HandleForTesting(caption), nullptr);  // not a control of the template
    const int top = caption->height();
    EXPECT_GT(top, 0);
    EXPECT_EQ(caption->width(), dialog->width());
    EXPECT_EQ(dialog->size(), plainSize + QSize(0, top));
    EXPECT_EQ(Item(d, IDOK)->geometry(), plainOk.translated(0, top));
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(caption->width() / 2, top / 2));
    EXPECT_TRUE(state.commands.empty());
    // Half a caption height from the right edge is the middle of a square button at that end: with
    // a caption 200 wide and 30 high, the point (185, 15).
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(caption->width() - top / 2, top / 2));
  });
  // Done outside the callback, so the setting is also cleared after its early return.
  win32::testing::ClearOwnDialogCaptionForTesting();
  // ScriptedProc adds the 100, so the close button went through a Cancel command and did not just
  // destroy the window.
  EXPECT_EQ(result, IDCANCEL + 100);
  ASSERT_EQ(state.commands.size(), 1u);
  EXPECT_EQ(LOWORD(state.commands[0].first), IDCANCEL);
}

// The caption is drawn lighter while the dialog is inactive, as the desktop draws its own,
// and again as it was once the dialog is active again: what the window shows, each time.
TEST_F(DialogTest, OwnCaptionShowsWhetherTheDialogIsActive) {
  win32::testing::SetOwnDialogCaptionForTesting(true);
  QWidget other;
  other.setWindowTitle("another window");
  Run([&](HWND d) {
    QWidget* dialog = WidgetForTesting(d);
    QWidget* caption = dialog->childAt(2, 2);
    // Activation may take effect only after some events have run, so this waits for it, for two
    // seconds at most, and tells whether it came.
    const auto activeIs = [](QWidget* window) {
      window->activateWindow();
      return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000);
    };
    // Reads the pixels back from the screen. Grabbing the widget would paint it afresh and so hide
    // a repaint that was never asked for.
    const auto shown = [&] {
      QTest::qWait(20);  // the repaint the change asked for
      return dialog->screen()
          ->grabWindow(dialog->winId(), 0, 0, caption->width(), caption->height())
          .toImage();
    };
    // Comes before the first call of shown, which uses the caption's size.
    if (caption == nullptr || !activeIs(dialog)) {
      ADD_FAILURE() << "no caption, or the dialog never became active";
      EndDialog(d, 0);
      return;
    }
    const QImage active = shown();
    other.show();
    EXPECT_TRUE(activeIs(&other));
    const QImage inactive = shown();
    EXPECT_TRUE(activeIs(dialog));
    EXPECT_NE(active, inactive);
    EXPECT_EQ(shown(), active);
    EndDialog(d, 0);
  });
  win32::testing::ClearOwnDialogCaptionForTesting();
}

TEST_F(DialogTest, InitDialogNamesTheFirstTabStopAndDecidesTheFocus) {
  HWND first = nullptr;
  HWND focused = nullptr;
  Run([&](HWND d) {
    first = GetDlgItem(d, IDOK);
    focused = GetFocus();
    EndDialog(d, 0);
  });
  // OK is the first control with WS_TABSTOP in the template, so its handle is the one passed in
  // wParam.
  EXPECT_EQ(state.initWParam, reinterpret_cast<WPARAM>(first));
  EXPECT_EQ(focused, first);  // TRUE: the layer focuses the first tab stop

  // In the second run the procedure focuses the second edit box itself and answers FALSE. If the
  // layer still set the focus, it would be on OK.
  state.initReturn = FALSE;
  state.focusAtInit = kEdit2;
  HWND wanted = nullptr;
  Run([&](HWND d) {
    wanted = GetDlgItem(d, kEdit2);
    focused = GetFocus();
    EndDialog(d, 0);
  });
  EXPECT_EQ(focused, wanted);  // FALSE: where the procedure put it
}

TEST_F(DialogTest, KeysAndButtonsSendTheirCommands) {
  // Enter stands for the default button, except on a focused push button, which it presses. Esc
  // and the caption's close both stand for Cancel.
  const struct {
    const char* what;
    std::function<void(HWND)> act;
    WORD id;
  } cases[] = {
      {"Enter in an edit box", [](HWND d) { Key(d, kEdit1, Qt::Key_Return); }, IDOK},
      {"Enter on the check box", [](HWND d) { Key(d, kCheck, Qt::Key_Return); }, IDOK},
      {"Enter on a focused Cancel", [](HWND d) { Key(d, IDCANCEL, Qt::Key_Return); }, IDCANCEL},
      {"Esc", [](HWND d) { Key(d, kEdit2, Qt::Key_Escape); }, IDCANCEL},
      {"caption close", [](HWND d) { WidgetForTesting(d)->close(); }, IDCANCEL},
      {"click OK", [](HWND d) { QTest::mouseClick(Item(d, IDOK), Qt::LeftButton); }, IDOK},
  };
  for (const auto& c : cases) {
    // The state is shared by all cases, and the check below wants exactly one command from this
    // one.
    state.commands.clear();
    // The handles are taken while the dialog is up, since its controls can no longer be looked up
    // once Run has returned.
    HWND okButton = nullptr, cancelButton = nullptr;
    const INT_PTR result = Run([&](HWND d) {
      okButton = GetDlgItem(d, IDOK);
      cancelButton = GetDlgItem(d, IDCANCEL);
      c.act(d);
    });
    EXPECT_EQ(result, c.id + 100) << c.what;
    ASSERT_EQ(state.commands.size(), 1u) << c.what;
    // The high word is 0, the code for a click, and lParam is the button's handle, even where a
    // key or the caption caused the command and nobody touched the button.
    EXPECT_EQ(state.commands[0].first, MAKEWPARAM(c.id, 0)) << c.what;
    EXPECT_EQ(state.commands[0].second,
              reinterpret_cast<LPARAM>(c.id == IDOK ? okButton : cancelButton))
        << c.what;
  }
}

TEST_F(DialogTest, TabVisitsTheTabStopsInTemplateOrder) {
  std::vector<int> visited;
  Run([&](HWND d) {
    // From OK, five Tabs pass the four other stops and come back to OK, which also shows that the
    // order wraps around.
    SetFocus(GetDlgItem(d, IDOK));
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(WidgetForTesting(GetFocus()), Qt::Key_Tab);
      const HWND focus = GetFocus();
      // Stays 0 if the focus is on none of the five, so a stray stop shows up in the list.
      int id = 0;
      for (int candidate : {IDOK, IDCANCEL, kEdit1, kEdit2, kCheck}) {
        if (GetDlgItem(d, candidate) == focus) id = candidate;
      }
      visited.push_back(id);
    }
    EndDialog(d, 0);
  });
  EXPECT_EQ(visited, (std::vector<int>{IDCANCEL, kEdit1, kEdit2, kCheck, IDOK}));
}

TEST_F(DialogTest, ItemTextsAndChecksCrossAsUtf8) {
  Run([&](HWND d) {
    EXPECT_TRUE(SetDlgItemTextA(d, kEdit1, "abcdef"));
    // The size counts the terminating null and the result does not: a size of 4 gives "abc" and
    // returns 3, and a size of 1 leaves room for the null alone.
    const struct {
      int size;
      UINT copied;
      const char* text;
    } cuts[] = {{100, 6, "abcdef"}, {7, 6, "abcdef"}, {4, 3, "abc"}, {1, 0, ""}};
    for (const auto& c : cuts) {
      char buffer[100];
      // Without this fill, a missing terminator could go unnoticed where the buffer happened to
      // hold a zero.
      std::memset(buffer, 'x', sizeof(buffer));
      EXPECT_EQ(GetDlgItemTextA(d, kEdit1, buffer, c.size), c.copied);
      EXPECT_STREQ(buffer, c.text);
    }
    // With a size of 0 not even the terminator may be written.
    char untouched = 'x';
    EXPECT_EQ(GetDlgItemTextA(d, kEdit1, &untouched, 0), 0u);
    EXPECT_EQ(untouched, 'x');
    // Each accented letter takes two bytes in UTF-8, so these three characters are read back below
    // with a length of 5.
    SetDlgItemTextA(d, kEdit2, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(qobject_cast<QLineEdit*>(Item(d, kEdit2))->text(),
              QString::fromUtf8("\u00e9t\u00e9"));
    char buffer[16];
    EXPECT_EQ(GetDlgItemTextA(d, kEdit2, buffer, sizeof(buffer)), 5u);
    EXPECT_STREQ(buffer, "\xC3\xA9t\xC3\xA9");
    EXPECT_FALSE(SetDlgItemTextA(d, 4242, "x"));

    HWND check = GetDlgItem(d, kCheck);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    // On the box itself: it toggles itself.
    QTest::mouseClick(Item(d, kCheck), Qt::LeftButton, {},
                      QPoint(6, Item(d, kCheck)->height() / 2));
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    EndDialog(d, 0);
  });
}

// A static text names the box after it (its accessible name and label relation); a column of
// labels names the column of boxes after it in order.
TEST_F(DialogTest, StaticTextsNameTheBoxesAfterThem) {
  // With this style an '&' in a static's text is an ordinary character and marks no mnemonic.
  constexpr DWORD kNoPrefix = 0x0080;
  struct Control {
    WORD classOrdinal;  // 0x80 button, 0x81 edit, 0x82 static
    std::u16string text;
    DWORD style = 0;
  };
  // An empty name stands for a box that gets no label: the second box after a single label, a box
  // cut off from the label by a button, or one whose label only follows it.
  const struct {
    const char* what;
    std::vector<Control> items;
    std::vector<std::string> boxNames;  // of the edit boxes, in template order
  } cases[] = {
      {"one label, one box", {{0x82, u"Name"}, {0x81, u""}}, {"Name"}},
      {"a column of labels, then their boxes",
       {{0x82, u"Width"}, {0x82, u"Height"}, {0x81, u""}, {0x81, u""}},
       {"Width", "Height"}},
      {"label, box, label, box",
       {{0x82, u"A"}, {0x81, u""}, {0x82, u"B"}, {0x81, u""}},
       {"A", "B"}},
      {"more labels than boxes: the nearest",
       {{0x82, u"A"}, {0x82, u"B"}, {0x82, u"C"}, {0x81, u""}},
       {"C"}},
      {"more boxes than labels", {{0x82, u"A"}, {0x81, u""}, {0x81, u""}}, {"A", ""}},
      {"a button between", {{0x82, u"A"}, {0x80, u"Go"}, {0x81, u""}}, {""}},
      {"the label after the box", {{0x81, u""}, {0x82, u"A"}}, {""}},
      {"a mnemonic", {{0x82, u"&Name"}, {0x81, u""}}, {"Name"}},
      {"a doubled '&'", {{0x82, u"Fish && Chips"}, {0x81, u""}}, {"Fish & Chips"}},
      {"no prefix", {{0x82, u"A&B", kNoPrefix}, {0x81, u""}}, {"A&B"}},
  };
  // Each case registers its template under an id of its own; the ten cases use 910 to 919.
  WORD templateId = 910;
  for (const auto& c : cases) {
    TemplateBytes bytes(WS_POPUP | WS_CAPTION, 200, 100, u"Names");
    int id = 2000;
    std::vector<int> boxIds;
    for (const Control& item : c.items) {
      // Noted before the item is added, while id is still the number this box will get. The longer
      // list also puts the box one row (15 units) lower. Labels do not move the row on, so two in
      // succession share a place: the pairing tested here goes by order in the template.
      if (item.classOrdinal == 0x81) boxIds.push_back(id);
      bytes.Item(item.classOrdinal, item.text, item.classOrdinal == 0x82 ? -1 : id++,
                 item.style | (item.classOrdinal == 0x82 ? 0 : WS_TABSTOP), 5,
                 5 + 15 * static_cast<int>(boxIds.size()), 40, 12);
    }
    win32::testing::SetDialogTemplateForTesting(templateId, bytes.bytes());
    RunWhenNextDialogIsUpForTesting([&](HWND d) {
      std::vector<std::string> names;
      for (int boxId : boxIds) {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Item(d, boxId));
        names.push_back(box->text(QAccessible::Name).toStdString());
        const auto labels = box->relations(QAccessible::Label);
        // A named box has exactly one label relation and an unnamed box has none.
        EXPECT_EQ(labels.size(), names.back().empty() ? 0u : 1u) << c.what;
        // The label itself still reads as it shows.
        if (!labels.empty()) {
          EXPECT_EQ(labels[0].first->text(QAccessible::Name).toStdString(), names.back()) << c.what;
        }
      }
      EXPECT_EQ(names, c.boxNames) << c.what;
      EndDialog(d, 0);
    });
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId++), owner, ScriptedProc,
                    0);
  }
}

// A static cut by its box in the dialog's font grows to the right into the room the template
// leaves beside it: up to the next control at its height, or the dialog's edge; never over a
// control, never narrower than its box.
TEST_F(DialogTest, CutStaticsGrowToTheRightIntoFreeRoom) {
  // Each case is one static text, too long for its box unless the box is 150 units wide, with edit
  // boxes placed to limit its growth or to leave it alone.
  const struct {
    const char* what;
    int cx;          // the static's width, dialog units, at x 5
    int neighbourX;  // an edit box at the static's height, 0 for none
    int otherRowX;   // an edit box one row lower, 0 for none
  } cases[] = {
      {"room up to a box", 10, 60, 0},
      {"a box right beside it", 10, 16, 0},
      {"no box: the dialog's edge", 10, 0, 0},
      {"a box on another row is no limit", 10, 0, 20},
      {"it fits", 150, 0, 0},
  };
  const QString text = QStringLiteral("A label much longer than its box");
  WORD templateId = 930;
  for (const auto& c : cases) {
    TemplateBytes bytes(WS_POPUP | WS_CAPTION, 160, 60, u"Labels");
    bytes.Item(0x82, text.toStdU16String(), -1, 0, 5, 5, c.cx, 8);
    // From 4 to 16 units down, this box overlaps the static's 5 to 13 and so limits it. The box in
    // the next line starts at 20, below the static.
    if (c.neighbourX != 0) bytes.Item(0x81, u"", kEdit1, WS_TABSTOP, c.neighbourX, 4, 40, 12);
    if (c.otherRowX != 0) bytes.Item(0x81, u"", kEdit2, WS_TABSTOP, c.otherRowX, 20, 40, 12);
    win32::testing::SetDialogTemplateForTesting(templateId, bytes.bytes());
    RunWhenNextDialogIsUpForTesting([&](HWND d) {
      auto* label = qobject_cast<QLabel*>(Item(d, -1));
      ASSERT_NE(label, nullptr) << c.what;
      const QRect box = label->geometry();
      // The width at which the whole text would show.
      const int needed = label->sizeHint().width();
      const int limit = c.neighbourX != 0 ? Item(d, kEdit1)->x() : WidgetForTesting(d)->width();
      // The box as the template gives it, in the dialog's units.
      const QFontMetrics metrics(label->font());
      const int baseX =
          (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
           1) /
          2;
      // The template's width in pixels, rounded as the layer rounds it: 10 units with a baseX of 7
      // are 72 / 4 = 18.
      const int given = (c.cx * baseX + 2) / 4;
      // The text's width, cut to the room up to the limit, but at least the given width. With a
      // baseX of 7 the static starts at 9 and a box at 60 units starts at 105; a text needing 200
      // then gets 96, more than the given 18.
      EXPECT_EQ(box.width(), std::max(given, std::min(needed, limit - box.x()))) << c.what;
      if (c.neighbourX != 0) {
        // QRect::right is the last pixel inside, so a static that just touches the box passes:
        // from 9, a width of 96 ends at 104, before 105.
        EXPECT_LT(box.right(), Item(d, kEdit1)->x()) << c.what;
      }
      EndDialog(d, 0);
    });
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId++), owner, ScriptedProc,
                    0);
  }
}

// A label's mnemonic takes the focus to the box it names, as on the platform.
TEST_F(DialogTest, ALabelsMnemonicFocusesItsBox) {
  win32::testing::SetDialogTemplateForTesting(
      920, TemplateBytes(WS_POPUP | WS_CAPTION, 200, 100, u"Mnemonic")
               .Item(0x80, u"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14)
               .Item(0x82, u"&Width", -1, 0, 5, 5, 30, 8)
               .Item(0x82, u"&Height", -1, 0, 5, 25, 30, 8)
               .Item(0x81, u"", kEdit1, WS_TABSTOP, 40, 5, 60, 12)
               .Item(0x81, u"", kEdit2, WS_TABSTOP, 40, 25, 60, 12)
               .bytes());
  HWND focused = nullptr, wanted = nullptr;
  RunWhenNextDialogIsUpForTesting([&](HWND d) {
    // Starts on OK, away from both boxes, so the focus can only reach one through the mnemonic.
    // Alt+H belongs to the second label, which names the second box.
    SetFocus(GetDlgItem(d, IDOK));
    QTest::keyClick(Item(d, IDOK), Qt::Key_H, Qt::AltModifier);
    focused = GetFocus();
    wanted = GetDlgItem(d, kEdit2);
    EndDialog(d, 0);
  });
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(920), owner, ScriptedProc, 0);
  EXPECT_EQ(focused, wanted);
}

// Counts WM_USER in the Script's initLParam, borrowed as a counter, and leaves every message to
// the default handling.
LRESULT CountUser(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) ++script->initLParam;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(DialogTest, ModalLoopDispatchesOtherWindowsMessages) {
  HWND other = Track(CreateTestWindow(CountUser));
  Run([&](HWND d) {
    // ScriptedProc has already stored the dialog's parameter here, so the count is set to zero
    // before the first post.
    state.initLParam = 0;
    PostMessageA(other, WM_USER, 0, 0);
    // Ends once the loop has dispatched the message.
    PostMessageA(other, WM_USER, 0, 0);
    // Ending is put off to a later turn of the event loop, so the modal loop gets to run after the
    // two posts. Ending at once would give it no turn in which to dispatch them.
    QTimer::singleShot(0, [d] { EndDialog(d, 1); });
  });
  EXPECT_EQ(state.initLParam, 2);
}

TEST_F(DialogTest, FailuresGiveMinusOneOrZero) {
  // Does not use Run, because no dialog is to come up here and a registered callback would be left
  // waiting for one.
  const auto run = [&](HWND dialogOwner, WORD id) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), dialogOwner,
                           ScriptedProc, 0);
  };
  EXPECT_EQ(run(owner, 901), -1);                               // no such template
  // An owner that is not a window gives 0, while a template that is missing or cannot be used
  // gives -1.
  EXPECT_EQ(run(reinterpret_cast<HWND>(0x4), kTemplateId), 0);  // owner not a window
  auto cut = SizeDialog();
  // Takes away the last item's creation data count and one byte of the null that ends its title,
  // so the template breaks off inside an item.
  cut.resize(cut.size() - 3);
  win32::testing::SetDialogTemplateForTesting(902, cut);
  EXPECT_EQ(run(owner, 902), -1);
  win32::testing::SetDialogTemplateForTesting(
      903, TemplateBytes(WS_POPUP, 10, 10, u"x").Item(0x85, u"", 1, 0, 0, 0, 5, 5).bytes());
  EXPECT_EQ(run(owner, 903), -1);  // a list box: no such control here
  // A failed call must not leave the owner disabled, as there is no dialog whose closing would
  // enable it again.
  EXPECT_TRUE(WidgetForTesting(owner)->isEnabled());
}

}  // namespace
}  // namespace layer_test
