// Regions as pixel sets, their combinations, and a window's region as its mask and shape.
#include <QTest>
#include <QWidget>

#include "tests/window/layer_test_support.h"

namespace layer_test {
namespace {

using win32::testing::WidgetForTesting;

// The rounded 200 x 200 square: four corner circles and two crossing bands.
HRGN RoundedSquare() {
  HRGN shape = CreateEllipticRgn(0, 0, 20, 20);
  for (HRGN part : {CreateEllipticRgn(180, 0, 200, 20), CreateEllipticRgn(0, 180, 20, 200),
                    CreateEllipticRgn(180, 180, 200, 200), CreateRectRgn(10, 0, 190, 200),
                    CreateRectRgn(0, 10, 200, 190)}) {
    // The shape is both a source and the destination, so each pass adds one part to it. The kind
    // is complex at every step because the union is never a single rectangle.
    EXPECT_EQ(CombineRgn(shape, shape, part, RGN_OR), COMPLEXREGION);
    // CombineRgn has merged the pixels into the shape, so the part can go at once. The finished
    // shape belongs to the caller.
    EXPECT_TRUE(DeleteObject(part));
  }
  return shape;
}

TEST(RegionTest, EllipseHoldsThePixelsWhoseCentresLieInside) {
  HRGN circle = CreateEllipticRgn(0, 0, 20, 20);
  HRGN probe = CreateRectRgn(0, 0, 1, 1);
  // CombineRgn writes into a region that already exists, so even an empty result needs one created
  // first.
  HRGN scratch = CreateRectRgn(0, 0, 0, 0);
  // Tests one pixel by intersecting the circle with a 1 x 1 region; an empty intersection means
  // the pixel is outside.
  const auto inside = [&](int x, int y) {
    HRGN pixel = CreateRectRgn(x, y, x + 1, y + 1);
    const int kind = CombineRgn(scratch, circle, pixel, RGN_AND);
    DeleteObject(pixel);
    return kind != NULLREGION;
  };
  // The centre is (10, 10) and the radius 10, so the squared distance is compared with 100. Pixel
  // (6, 0) has its centre at (6.5, 0.5): 12.25 + 90.25 = 102.5, outside. Pixel (7, 0) gives 6.25 +
  // 90.25 = 96.5, inside.
  const struct {
    int x, y;
    bool in;
  } cases[] = {
      {0, 0, false},   {19, 19, false}, {6, 0, false},   {7, 0, true},
      {12, 0, true},   {13, 0, false},  {0, 7, true},    {0, 6, false},
      {10, 10, true},  {19, 10, true},  {20, 10, false},  // right and bottom edges are outside
      {10, 20, false}, {2, 2, false},   {3, 3, true},
  };
  for (const auto& c : cases) EXPECT_EQ(inside(c.x, c.y), c.in) << c.x << "," << c.y;
  // The same every time it is built.
  HRGN again = CreateEllipticRgn(0, 0, 20, 20);
  // An empty exclusive-or means that the two circles hold exactly the same pixels.
  EXPECT_EQ(CombineRgn(scratch, circle, again, RGN_XOR), NULLREGION);
  for (HRGN r : {circle, probe, scratch, again}) DeleteObject(r);
}

TEST(RegionTest, CombineModesAndTheirKinds) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 0, 15, 10);
  HRGN far = CreateRectRgn(50, 50, 60, 60);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  // The first region spans x 0 to 10 and b spans 5 to 15 at the same height, so their union is one
  // rectangle, while XOR leaves two separate strips. RGN_COPY ignores the second region, so null
  // is accepted there but not with RGN_OR.
  const struct {
    HRGN second;
    int mode;
    int kind;
  } cases[] = {
      {b, RGN_AND, SIMPLEREGION},        {b, RGN_OR, SIMPLEREGION},  {b, RGN_XOR, COMPLEXREGION},
      {b, RGN_DIFF, SIMPLEREGION},       {far, RGN_AND, NULLREGION}, {far, RGN_OR, COMPLEXREGION},
      {nullptr, RGN_COPY, SIMPLEREGION}, {b, 0, RGN_ERROR},          {nullptr, RGN_OR, RGN_ERROR},
  };
  for (const auto& c : cases) EXPECT_EQ(CombineRgn(out, a, c.second, c.mode), c.kind) << c.mode;
  EXPECT_EQ(CombineRgn(out, reinterpret_cast<HRGN>(GetStockObject(WHITE_BRUSH)), b, RGN_OR),
            RGN_ERROR);  // not a region
  for (HRGN r : {a, b, far, out}) EXPECT_TRUE(DeleteObject(r));
}

class WindowRegionTest : public LayerTest {};

TEST_F(WindowRegionTest, RoundedSquareBecomesTheMaskAndTheInputShape) {
  HWND hwnd = Track(CreateTestWindow());
  HRGN shape = RoundedSquare();
  EXPECT_NE(SetWindowRgn(hwnd, shape, TRUE), 0);
  const QRegion mask = WidgetForTesting(hwnd)->mask();
  // The top right circle is centred at x = 190: pixel 192 is 2.5 away from it and inside, pixel
  // 193 is 3.5 away and outside. Pixel 189 belongs to the vertical band.
  const struct {
    int x, y;
    bool in;
  } pixels[] = {{0, 0, false},    {199, 0, false},  {0, 199, false},  {199, 199, false},
                {100, 0, true},   {0, 100, true},   {10, 0, true},    {189, 0, true},
                {192, 0, true},   {193, 0, false},  {6, 0, false},    {7, 0, true},
                {199, 100, true}, {100, 199, true}, {100, 100, true}, {200, 100, false}};
  for (const auto& p : pixels)
    EXPECT_EQ(mask.contains(QPoint(p.x, p.y)), p.in) << p.x << "," << p.y;
  EXPECT_FALSE(DeleteObject(shape));  // the window's now

  // Presses outside the shape reach no window.
  QTest::mousePress(WidgetForTesting(hwnd), Qt::LeftButton, {}, QPoint(1, 1));
  // This is the second press. The one message in the queue carries its x of 100, so the press at
  // (1, 1) was dropped and not merely delayed.
  QTest::mousePress(WidgetForTesting(hwnd), Qt::LeftButton, {}, QPoint(100, 100));
  MSG msg;
  ASSERT_TRUE(win32::testing::PeekMessageForTesting(&msg, true));
  EXPECT_EQ(GET_X_LPARAM(msg.lParam), 100);
  EXPECT_FALSE(win32::testing::PeekMessageForTesting(&msg, true));
}

TEST_F(WindowRegionTest, ReplacingOrRemovingTheRegionFreesTheOldOne) {
  HWND hwnd = Track(CreateTestWindow());
  HRGN first = CreateRectRgn(0, 0, 50, 50);
  HRGN second = CreateEllipticRgn(0, 0, 200, 200);
  ASSERT_NE(SetWindowRgn(hwnd, first, FALSE), 0);
  ASSERT_NE(SetWindowRgn(hwnd, second, FALSE), 0);
  EXPECT_FALSE(win32::testing::IsGdiObjectLiveForTesting(first));
  // (100, 100) is outside the first 50 x 50 square but inside the ellipse, so the mask really was
  // exchanged.
  EXPECT_TRUE(WidgetForTesting(hwnd)->mask().contains(QPoint(100, 100)));
  ASSERT_NE(SetWindowRgn(hwnd, nullptr, TRUE), 0);
  // An empty QWidget mask means no mask at all: the window is whole again, not invisible.
  EXPECT_TRUE(WidgetForTesting(hwnd)->mask().isEmpty());
  EXPECT_FALSE(win32::testing::IsGdiObjectLiveForTesting(second));
  // A region handed to an invalid window stays the caller's.
  HRGN kept = CreateRectRgn(0, 0, 5, 5);
  // Ownership passes to the window only when the call succeeds; after a 0 the caller still has to
  // delete the region.
  EXPECT_EQ(SetWindowRgn(reinterpret_cast<HWND>(0x4), kept, TRUE), 0);
  EXPECT_TRUE(DeleteObject(kept));
}

TEST_F(WindowRegionTest, DestroyingTheWindowFreesItsRegion) {
  HWND hwnd = CreateTestWindow();
  HRGN shape = CreateRectRgn(0, 0, 20, 20);
  SetWindowRgn(hwnd, shape, TRUE);
  // Checked before the destruction too, so the later failure can only come from DestroyWindow.
  EXPECT_TRUE(win32::testing::IsGdiObjectLiveForTesting(shape));
  DestroyWindow(hwnd);
  EXPECT_FALSE(win32::testing::IsGdiObjectLiveForTesting(shape));
}

}  // namespace
}  // namespace layer_test
