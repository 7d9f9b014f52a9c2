// Painting inside Qt's paint events, turned-away paints, bitmaps and their copy.
#include <QImage>
#include <QWidget>
#include <cstring>

#include "tests/window/layer_test_support.h"

namespace layer_test {
namespace {

using win32::testing::ProcessQtEventsForTesting;
using win32::testing::WidgetForTesting;

// A packed 24-bit DIB whose pixel (x, y) is colour(x, y), rows bottom-up or top-down.
template <typename Colour>
std::vector<unsigned char> Dib24(int width, int height, bool topDown, Colour colour) {
  // Each row is padded to a multiple of four bytes: width 3 needs 9 bytes and takes 12, width 5
  // needs 15 and takes 16.
  const int stride = (width * 3 + 3) / 4 * 4;
  std::vector<unsigned char> dib(40 + static_cast<std::size_t>(stride) * height, 0);
  // Writes a 32-bit header field low byte first, whatever the byte order of the machine running
  // the test.
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(width));
  // A negative height in the header is what marks the rows as stored top-down.
  put32(8, static_cast<std::uint32_t>(topDown ? -height : height));
  dib[12] = 1;   // planes
  dib[14] = 24;  // bits per pixel
  for (int y = 0; y < height; ++y) {
    // Bottom-up data starts with the lowest row, so with height 2 the picture's row 0 goes into
    // stored row 1.
    const int row = topDown ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = colour(x, y);
      unsigned char* p = &dib[40 + static_cast<std::size_t>(row) * stride + x * 3];
      p[0] = rgb & 0xFF;  // blue, green, red
      p[1] = (rgb >> 8) & 0xFF;
      p[2] = (rgb >> 16) & 0xFF;
    }
  }
  return dib;
}

// Splits the picture at x = 2 and y = 1 into four colours, written 0xRRGGBB. The split is off
// centre in a 3 x 2 picture, so flipped rows, mirrored columns or swapped red and blue all give a
// mismatch.
std::uint32_t Quadrants(int x, int y) {
  return x < 2 ? (y < 1 ? 0xFF0000 : 0x00FF00) : (y < 1 ? 0x0000FF : 0xFFFF00);
}

TEST(DibTest, BottomUpAndTopDownRowsDecodeTheSamePicture) {
  for (const bool topDown : {false, true}) {
    HBITMAP bitmap = win32::testing::CreateBitmapFromDibForTesting(Dib24(3, 2, topDown, Quadrants));
    ASSERT_NE(bitmap, nullptr) << topDown;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(win32::testing::BitmapPixelForTesting(bitmap, x, y), Quadrants(x, y))
            << topDown << " " << x << "," << y;
      }
    }
    BITMAP record{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof(record), &record), static_cast<int>(sizeof(record)));
    EXPECT_EQ(record.bmWidth, 3);
    EXPECT_EQ(record.bmHeight, 2);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));  // already gone: refused, not followed
  }
}

TEST(DibTest, CutShortOrUnsupportedDataGivesNoBitmap) {
  const auto dib = Dib24(4, 4, false, Quadrants);
  // Damages one byte in a copy of a valid image, so each case differs from good data in a single
  // respect.
  const auto with = [&dib](std::size_t at, unsigned char value) {
    auto copy = dib;
    copy.at(at) = value;
    return copy;
  };
  // A 4 x 4 image has 12-byte rows, so 40 + 48 = 88 bytes are needed and this leaves 87.
  const auto cut = std::vector<unsigned char>(dib.begin(), dib.end() - 1);
  const auto compressed = with(16, 1);  // BI_RLE8
  const auto zeroWidth = with(4, 0);
  // Byte 6 is the third byte of the little-endian width: 0x10 << 16 is 1 048 576, plus the 4
  // already there. The data stays at 88 bytes, far too few for such rows.
  const auto huge = with(6, 0x10);  // 1 048 580 pixels wide
  for (const auto& bad : {cut, compressed, zeroWidth, huge, std::vector<unsigned char>(10)}) {
    EXPECT_EQ(win32::testing::CreateBitmapFromDibForTesting(bad), nullptr);
  }
}

TEST(GdiObjectTest, ObjectRecordAndSelectionFollowThePlatformsRules) {
  HBITMAP bitmap = win32::testing::CreateBitmapFromDibForTesting(Dib24(5, 7, false, Quadrants));
  // A caller may ask for the 32-bit record's 24 bytes: it gets everything but the pointer.
  BITMAP record;
  // The filler makes a field that GetObjectA did not write stand out from the expected 5 and 7.
  std::memset(&record, 0xAB, sizeof(record));
  EXPECT_EQ(GetObjectA(bitmap, 24, &record), 24);
  EXPECT_EQ(record.bmWidth, 5);
  EXPECT_EQ(record.bmHeight, 7);
  // Without a buffer the call returns the size the record needs.
  EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));

  HDC memory = CreateCompatibleDC(nullptr);
  // The DC's previous bitmap has to be kept: selecting it back is what releases ours, and
  // DeleteObject refuses a bitmap while it is selected.
  HGDIOBJ original = SelectObject(memory, bitmap);
  ASSERT_NE(original, nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));  // still selected
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, bitmap), nullptr);  // one DC at a time
  EXPECT_EQ(SelectObject(memory, original), bitmap);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_FALSE(DeleteDC(other));
  EXPECT_TRUE(DeleteObject(bitmap));

  HGDIOBJ gray = GetStockObject(LTGRAY_BRUSH);
  ASSERT_NE(gray, nullptr);
  // Reports success although nothing is freed; the next line gets the same handle back.
  EXPECT_TRUE(DeleteObject(gray));
  EXPECT_EQ(GetStockObject(LTGRAY_BRUSH), gray);  // stock objects are never freed
  EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(GdiObjectTest, StretchBltScalesBetweenMemoryBitmaps) {
  HBITMAP source = win32::testing::CreateBitmapFromDibForTesting(Dib24(3, 2, false, Quadrants));
  HBITMAP target = win32::testing::CreateBitmapFromDibForTesting(
      Dib24(6, 4, false, [](int, int) { return 0u; }));
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, source);
  HGDIOBJ oldTo = SelectObject(to, target);
  EXPECT_TRUE(StretchBlt(to, 0, 0, 6, 4, from, 0, 0, 3, 2, SRCCOPY));
  // Run before the pixel loop, so the loop also shows that the refused call left the first copy
  // untouched.
  EXPECT_FALSE(StretchBlt(to, 0, 0, 6, 4, from, 0, 0, 3, 2, 0x00EE0086));  // only SRCCOPY
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // The scale is exactly two, so each source pixel covers a 2 x 2 block: target (5, 3) comes
      // from source (2, 1).
      EXPECT_EQ(win32::testing::BitmapPixelForTesting(target, x, y), Quadrants(x / 2, y / 2))
          << x << "," << y;
    }
  }
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  DeleteObject(source);
  DeleteObject(target);
}

// A window that paints a bitmap over its client area, or turns paints away while busy.
struct Painter {
  // While set, PaintingProc returns without calling BeginPaint, which is what turns a paint away.
  bool busy = false;
  int paints = 0;
  HBITMAP bitmap = nullptr;
};
// A window procedure gets no pointer to the fixture, so the state is reached through this global.
// PaintingProc uses it unchecked on WM_PAINT, so it must be set for as long as a window using that
// procedure can be painted.
Painter* painter = nullptr;

LRESULT PaintingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wParam, lParam);
  // Counted before the busy check, so turned-away paints are included in the number.
  ++painter->paints;
  if (painter->busy) return 0;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  if (painter->bitmap != nullptr) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, painter->bitmap);
    BITMAP bm{};
    GetObjectA(painter->bitmap, sizeof(bm), &bm);
    // Only the left half: the right half shows what erasing left there.
    StretchBlt(dc, 0, 0, 100, 200, memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  EndPaint(hwnd, &paint);
  return 0;
}

class PaintTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    painter = &state;
  }
  void TearDown() override {
    // The base teardown runs while painter is still set, since a paint delivered during it would
    // reach PaintingProc. The bitmap is deleted after that.
    LayerTest::TearDown();
    if (state.bitmap) DeleteObject(state.bitmap);
    painter = nullptr;
  }
  // Grabbing renders the widget, so it is one more paint.
  QRgb PixelAt(HWND hwnd, int x, int y) {
    // The mask drops the alpha byte, so the result compares directly with 0xRRGGBB values.
    return WidgetForTesting(hwnd)->grab().toImage().pixel(x, y) & 0xFFFFFF;
  }
  Painter state;
};

TEST_F(PaintTest, PaintErasesWithTheClassBrushThenDrawsTheBitmap) {
  state.bitmap = win32::testing::CreateBitmapFromDibForTesting(
      Dib24(2, 2, false, [](int, int) { return 0x3366CCu; }));
  HWND hwnd =
      Track(CreateTestWindow(PaintingProc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))));
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  EXPECT_GE(state.paints, 1);  // delivered within UpdateWindow
  EXPECT_EQ(PixelAt(hwnd, 10, 10), 0x3366CCu);
  // x = 150 lies right of the 100 pixels the bitmap covers, so only the erase has coloured it.
  EXPECT_EQ(PixelAt(hwnd, 150, 10), 0xC0C0C0u);  // LTGRAY_BRUSH
}

TEST_F(PaintTest, TurnedAwayPaintIsAskedForAgainOnlyAfterTheNextDispatchedMessage) {
  state.bitmap = win32::testing::CreateBitmapFromDibForTesting(
      Dib24(1, 1, false, [](int, int) { return 0x102030u; }));
  HWND hwnd =
      Track(CreateTestWindow(PaintingProc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  // Lets paints left over from creation happen now, so the count below starts from a quiet window.
  ProcessQtEventsForTesting();
  state.busy = true;
  state.paints = 0;
  win32::testing::InvalidateForTesting(hwnd);
  ProcessQtEventsForTesting();
  EXPECT_EQ(state.paints, 1);
  EXPECT_TRUE(win32::testing::HasTurnedAwayPaintForTesting(hwnd));
  // No paint comes back by itself: the layer does not spin on a turned-away area.
  for (int i = 0; i < 5; ++i) ProcessQtEventsForTesting();
  EXPECT_EQ(state.paints, 1);

  state.busy = false;
  // The message itself means nothing to PaintingProc; it is there so that one dispatch takes
  // place.
  PostMessageA(hwnd, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  DispatchMessageA(&msg);
  // Dispatching only asks for the repaint again. The paint itself comes when Qt's events are next
  // processed, and only then does the count reach 2.
  EXPECT_FALSE(win32::testing::HasTurnedAwayPaintForTesting(hwnd));
  ProcessQtEventsForTesting();
  EXPECT_EQ(state.paints, 2);
  ProcessQtEventsForTesting();
  EXPECT_EQ(state.paints, 2);                   // painted once, and done
  EXPECT_EQ(PixelAt(hwnd, 50, 50), 0x102030u);  // (grabbing paints once more)
}

TEST_F(PaintTest, BeginPaintOutsideAPaintEventGivesADcThatDrawsNowhere) {
  HWND hwnd = Track(CreateTestWindow(PaintingProc));
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  ASSERT_NE(dc, nullptr);
  // The area to paint is empty, yet the DC is valid and EndPaint still has to be called.
  EXPECT_EQ(paint.rcPaint.right - paint.rcPaint.left, 0);
  EXPECT_TRUE(EndPaint(hwnd, &paint));
  EXPECT_EQ(BeginPaint(reinterpret_cast<HWND>(0x4), &paint), nullptr);
}

}  // namespace
}  // namespace layer_test
