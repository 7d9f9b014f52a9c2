/*
 * Turns one image file into a resized copy: loads the source, has ComputeTargetSize work out the
 * size from its pixel dimensions, draws it into a new 24-bit bitmap and saves that with the
 * encoder found for the plan's MIME type. Once the load succeeds, every path ends at the releases
 * at the bottom.
 */
#include "imaging/image_resize.h"

#include "imaging/imaging_library.h"
#include "platform/gdiplus/gdiplus.h"

void ResizeImageFile(const OutputPlan& plan, const ResizeSettings& settings) {
  GpImage* source = nullptr;
  if (GdipLoadImageFromFile(plan.wideInputPath, &source) != Ok) return;

  UINT sourceWidth = 0;
  UINT sourceHeight = 0;
  GdipGetImageWidth(source, &sourceWidth);
  GdipGetImageHeight(source, &sourceHeight);

  const TargetSize target = ComputeTargetSize(sourceWidth, sourceHeight, settings);

  // Stays null when creation fails, which skips the drawing and saving but still reaches the
  // releases.
  GpBitmap* bitmap = nullptr;
  GdipCreateBitmapFromScan0(target.width, target.height, 0, PixelFormat24bppRGB, nullptr, &bitmap);
  GpGraphics* graphics = nullptr;
  if (bitmap != nullptr) {
    REAL horizontalDpi = 0;
    REAL verticalDpi = 0;
    GdipGetImageHorizontalResolution(source, &horizontalDpi);
    GdipGetImageVerticalResolution(source, &verticalDpi);
    GdipBitmapSetResolution(bitmap, horizontalDpi, verticalDpi);

    GdipGetImageGraphicsContext(bitmap, &graphics);
    if (graphics != nullptr) {
      GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic);
      GdipDrawImageRectI(graphics, source, 0, 0, target.width, target.height);
    }

    CLSID encoder;
    if (FindEncoder(plan.mimeType, &encoder) != -1) {
      GdipSaveImageToFile(bitmap, plan.wideOutputPath, &encoder, nullptr);
    }
  }

  // The graphics goes before the bitmap it draws on.
  if (graphics != nullptr) GdipDeleteGraphics(graphics);
  if (bitmap != nullptr) GdipDisposeImage(bitmap);
  GdipDisposeImage(source);
}
