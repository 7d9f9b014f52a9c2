/*
 * Saves a bitmap through the encoder the caller names. The arguments, the kind of image and the
 * state of its surface are checked before SaveSafely is given the path. It gets a callback that
 * encodes the surface into its sink, and the permissions the surface inherited.
 */
#include "platform/gdiplus/file/path.h"
#include "platform/gdiplus/file/safe_save.h"
#include "platform/gdiplus/objects/bitmap.h"
#include "platform/gdiplus/objects/caller_wait.h"
#include "platform/gdiplus/objects/encode_copy.h"
#include "platform/gdiplus/objects/encoder_list.h"
#include "platform/gdiplus/objects/library.h"

Status GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                           const EncoderParameters* encoderParams) {
  using namespace gdiplus;
  return Guarded([&] {
    if (image == nullptr || filename == nullptr || clsidEncoder == nullptr) {
      return InvalidParameter;
    }
    if (encoderParams != nullptr) return NotImplemented;  // the defaults are the only settings
    const EncoderEntry* encoder = EncoderByClsid(*clsidEncoder);
    if (encoder == nullptr) return InvalidParameter;
    // Only bitmaps are saved: a loaded image would need decoding just to be written again.
    Bitmap* bitmap = BitmapOf(image);
    if (bitmap == nullptr) return NotImplemented;
    const Surface& surface = *bitmap->surface();
    // A failed drawing sets this, and a later successful one puts back the value it found, so
    // drawing again does not make the bitmap savable.
    if (surface.drawingFailed) return WrongState;
    std::string path;
    if (!NarrowPath(filename, path)) return InvalidParameter;
    return RunWhileCallerWaits([&] {
      return SaveSafely(
          path, [&](ByteSink& sink) { return EncodeCopy(*encoder, surface, sink); },
          surface.inherited.permissions);
    });
  });
}
