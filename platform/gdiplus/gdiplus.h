// The imaging layer: the flat imaging operations the application is written against, on
// libjpeg-turbo, libspng, giflib, libtiff, libimagequant and zlib (the PNG writer), and a
// scaler of our own on Highway.
//
// Every call returns a Status and nothing else signals failure. Paths are UTF-16 copies made
// through the window layer's code-page conversion; the layer converts them back to the file
// system's exact bytes. No codec type appears here. See README.md for what the layer chose.
#pragma once

#include "platform/win32/win32_types.h"

enum Status : INT {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  GdiplusNotInitialized = 18,
};

// Ours, not the flat API's: the enumerator's name ("OutOfMemory"), for messages and test
// output; "unknown status" for a value the enumeration does not have.
constexpr const char* StatusName(Status status) {
  switch (status) {
    case Ok:
      return "Ok";
    case GenericError:
      return "GenericError";
    case InvalidParameter:
      return "InvalidParameter";
    case OutOfMemory:
      return "OutOfMemory";
    case ObjectBusy:
      return "ObjectBusy";
    case InsufficientBuffer:
      return "InsufficientBuffer";
    case NotImplemented:
      return "NotImplemented";
    case Win32Error:
      return "Win32Error";
    case WrongState:
      return "WrongState";
    case Aborted:
      return "Aborted";
    case FileNotFound:
      return "FileNotFound";
    case ValueOverflow:
      return "ValueOverflow";
    case AccessDenied:
      return "AccessDenied";
    case UnknownImageFormat:
      return "UnknownImageFormat";
    case GdiplusNotInitialized:
      return "GdiplusNotInitialized";
  }
  return "unknown status";
}

using REAL = float;
using PixelFormat = INT;
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;

enum InterpolationMode : INT {
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};

using DebugEventProc = void (*)(INT level, CHAR* message);

struct GdiplusStartupInput {
  UINT32 GdiplusVersion;
  DebugEventProc DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;
};
struct GdiplusStartupOutput;  // never filled here: callers pass null

// One record per encoder. The strings live in the same block as the records, after them.
struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

struct EncoderParameters;  // encoders run at their defaults: callers pass null

// Opaque objects. A bitmap is an image, so GdipDisposeImage releases both.
class GpImage {
 public:
  virtual ~GpImage() = default;

 protected:
  GpImage() = default;
};
class GpBitmap : public GpImage {
 protected:
  GpBitmap() = default;
};
class GpGraphics {
 public:
  virtual ~GpGraphics() = default;

 protected:
  GpGraphics() = default;
};

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

Status GdipGetImageEncodersSize(UINT* numEncoders, UINT* size);
Status GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);

Status GdipLoadImageFromFile(const WCHAR* filename, GpImage** image);
Status GdipGetImageWidth(GpImage* image, UINT* width);
Status GdipGetImageHeight(GpImage* image, UINT* height);
Status GdipGetImageHorizontalResolution(GpImage* image, REAL* resolution);
Status GdipGetImageVerticalResolution(GpImage* image, REAL* resolution);

Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                 GpBitmap** bitmap);
Status GdipBitmapSetResolution(GpBitmap* bitmap, REAL xdpi, REAL ydpi);

Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
Status GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
Status GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width,
                          INT height);

Status GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                           const EncoderParameters* encoderParams);

Status GdipDeleteGraphics(GpGraphics* graphics);
Status GdipDisposeImage(GpImage* image);

// Not one of the flat operations the application calls: how the process waits while a long
// call (GdipDrawImageRectI, GdipSaveImageToFile) runs on the layer's own thread. The layer
// calls `wait` on the caller's thread and expects it back once isDone(context) is TRUE; right
// after isDone turns TRUE the layer's thread calls `wake` with the same context, so the wait
// need not ask again and again. Neither may call into the layer, and `wake` must be safe to
// call from any thread; it may be null when `wait` asks by itself. A null `wait`, the default,
// makes the caller simply block.
using GdipIsDoneProc = BOOL (*)(void* context);
using GdipWaitFunction = void (*)(GdipIsDoneProc isDone, void* context);
using GdipWakeFunction = void (*)(void* context);
void GdipSetWaitFunction(GdipWaitFunction wait, GdipWakeFunction wake);
