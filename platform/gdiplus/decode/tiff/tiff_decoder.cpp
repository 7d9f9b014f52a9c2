// TIFF through libtiff: the first page, strips or tiles, every layout TIFFRGBAImage reads
// (bilevel, grey, palette, RGB, CMYK, YCbCr, LAB; 1-16 bits; alpha). Rows arrive a strip or
// a tile row at a time, so memory beyond the image is one band of RGBA.
#include <fcntl.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/gdiplus/colour/built_profile.h"
#include "platform/gdiplus/colour/cmyk_to_srgb.h"
#include "platform/gdiplus/decode/composite.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/exif_fields.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/decode/tiff/tiff_icc.h"
#include "platform/gdiplus/decode/tiff/tiff_metadata.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/orientation.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {
namespace {

// libtiff talks to the SourceFile through these; it never writes and never closes it.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size <= 0) return 0;
  auto* file = static_cast<SourceFile*>(handle);
  return static_cast<tmsize_t>(file->Read(buffer, static_cast<std::size_t>(size)));
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<SourceFile*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = file->position();
  if (whence == SEEK_END) base = file->size();
  file->Seek(base + offset);
  return file->position();
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<SourceFile*>(handle)->size(); }
int NoMapProc(thandle_t, void**, toff_t*) { return 0; }
void NoUnmapProc(thandle_t, void*, toff_t) {}

// "Mapping" into a heap copy of the whole file, never mmap: a file cut short by another
// program while mapped would kill us with SIGBUS.
int CopyMapProc(thandle_t handle, void** base, toff_t* size) {
  auto* file = static_cast<SourceFile*>(handle);
  if (file->size() == 0 || file->size() > limits::kMaxSourceFileBytes) return 0;
  void* copy = std::malloc(static_cast<std::size_t>(file->size()));
  if (copy == nullptr) return 0;
  const std::uint64_t position = file->position();
  file->Seek(0);
  const bool read = file->ReadExact(copy, static_cast<std::size_t>(file->size()));
  file->Seek(position);
  if (!read) {
    std::free(copy);
    return 0;
  }
  *base = copy;
  *size = file->size();
  return 1;
}
void CopyUnmapProc(thandle_t, void* base, toff_t) { std::free(base); }

// Returning 1 tells libtiff the message was handled: nothing reaches stderr.
int Silence(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Errors are counted as well, so that a band libtiff complained about while decoding it is
// known not to hold the file's pixels: TIFFRGBAImageGet, told to go on after errors, reports
// success for it all the same.
int CountError(TIFF*, void* errors, const char*, const char*, va_list) {
  ++*static_cast<unsigned*>(errors);
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// libtiff over `file`, its errors counted into `errors`, its warnings silenced; null when the
// file holds no TIFF directory libtiff accepts.
TiffHandle OpenTiffHandle(SourceFile& file, bool mapped, unsigned* errors) {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), limits::kMaxTiffStripBytes);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), CountError, errors);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Silence, nullptr);
  file.Seek(0);
  return TiffHandle(TIFFClientOpenExt(
      "source", mapped ? "r" : "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
      mapped ? CopyMapProc : NoMapProc, mapped ? CopyUnmapProc : NoUnmapProc, options.get()));
}

// One strip of 8-bit RGB straight into `rows` packed rows. A damaged strip keeps what libtiff
// made of it, white elsewhere; false when libtiff made nothing of it.
bool ReadPlainStrip(TIFF* tif, std::uint32_t strip, std::uint8_t* rows, std::uint32_t count,
                    std::size_t rowBytes) {
  FillWhite(rows, count, rowBytes, rowBytes);
  return TIFFReadEncodedStrip(tif, strip, rows, static_cast<tmsize_t>(rowBytes * count)) > 0;
}

// Plain RGB strips can be decoded in any order, each on its own: a reader has a libtiff handle
// of its own on a descriptor of its own, so readers on several threads share nothing, and
// holds the one strip it decoded last.
class TiffStripReader final : public RowReader {
 public:
  TiffStripReader(SourceFile file, std::uint32_t width, std::uint32_t bandRows)
      : file_(std::move(file)), rowBytes_(std::size_t{width} * 3), bandRows_(bandRows) {}

  bool Open() {
    tif_ = OpenTiffHandle(file_, false, &errors_);
    if (!tif_) return false;
    std::uint32_t height = 0;
    TIFFGetField(tif_.get(), TIFFTAG_IMAGELENGTH, &height);
    height_ = height;
    band_.resize(rowBytes_ * bandRows_);
    return true;
  }

  bool Read(std::uint32_t y, std::uint8_t* out) override {
    const std::uint32_t strip = y / bandRows_;
    if (strip != cached_) {
      const std::uint32_t rows = std::min(bandRows_, height_ - strip * bandRows_);
      decoded_ = ReadPlainStrip(tif_.get(), strip, band_.data(), rows, rowBytes_);
      cached_ = strip;
    }
    std::memcpy(out, band_.data() + (y % bandRows_) * rowBytes_, rowBytes_);
    return decoded_;
  }

 private:
  SourceFile file_;
  TiffHandle tif_;
  unsigned errors_ = 0;
  std::size_t rowBytes_;
  std::uint32_t bandRows_;
  std::uint32_t height_ = 0;
  std::vector<std::uint8_t> band_;
  std::uint32_t cached_ = UINT32_MAX;
  bool decoded_ = false;
};

constexpr std::uint16_t kResUnitNone = RESUNIT_NONE;
constexpr std::uint16_t kResUnitCentimetre = RESUNIT_CENTIMETER;

class TiffDecoder final : public Decoder {
 public:
  explicit TiffDecoder(SourceFile file) : file_(std::move(file)) {}

  // The first directory may be anywhere, often after the pixels, so the file is read ahead
  // only once the header is read: the strips then come in order.
  SourceFile* FileReadInOrder() override { return tif_ ? &file_ : nullptr; }

  // Opens the first directory. Unmapped, libtiff reads only what it needs through ReadProc;
  // mapped, it works on a copy of the whole file.
  Status OpenTiff(bool mapped) {
    tif_.reset();
    tif_ = OpenTiffHandle(file_, mapped, &errors_);
    return tif_ ? Ok : UnknownImageFormat;
  }

  Status ReadHeader() {
    Status opened = OpenTiff(false);
    if (opened != Ok) return opened;
    TIFF* tif = tif_.get();

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) {
      return UnknownImageFormat;
    }
    Status status = CheckSourceSize(width, height);
    if (status != Ok) return status;
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) return UnknownImageFormat;

    // A strip or tile is decoded whole, and then again as a band of RGBA rows: both must fit
    // the limit.
    std::uint32_t bandRows = 0;
    std::uint64_t unitBytes = 0;
    if (TIFFIsTiled(tif)) {
      TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandRows);
      unitBytes = TIFFTileSize64(tif);
    } else {
      TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &bandRows);
      unitBytes = TIFFStripSize64(tif);
    }
    bandRows_ = std::clamp<std::uint32_t>(bandRows, 1, height);
    if (unitBytes > limits::kMaxTiffStripBytes ||
        std::uint64_t{width} * bandRows_ * 4 > limits::kMaxTiffStripBytes) {
      return OutOfMemory;
    }

    info_.width = width;
    info_.height = height;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    info_.orientation = IsOrientation(orientation) ? orientation : 1;

    float xResolution = 0;
    float yResolution = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit != kResUnitNone && TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xResolution) &&
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yResolution)) {
      const double scale = unit == kResUnitCentimetre ? kCentimetresPerInch : 1.0;
      info_.dpiX = DpiOrDefault(xResolution * scale);
      info_.dpiY = DpiOrDefault(yResolution * scale);
    }
    info_.profile = ReadTiffProfile(tif);
    std::uint16_t photometric = 0;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool rgbPixels = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR ||
                           photometric == PHOTOMETRIC_PALETTE;
    // The camera convention for Adobe RGB without a profile, read from the EXIF and
    // interoperability directories as a JPEG's are.
    info_.metadata = ReadTiffMetadata(tif, file_);
    if (info_.profile.icc.empty() && rgbPixels &&
        ParseExif(info_.metadata.exif.data(), info_.metadata.exif.size()).adobeRgbByConvention) {
      info_.profile.icc = colour::AdobeRgbProfile();
    }
    // CMYK with a usable profile goes through it, row by row, as CMYK JPEGs do; without one,
    // libtiff's own conversion stays.
    if (const std::vector<std::uint8_t> cmyk = ReadTiffCmykProfile(tif); !cmyk.empty()) {
      cmykToSrgb_ = colour::CmykToSrgb::FromIcc(cmyk, false);
    }
    return Ok;
  }

  // Plain RGB strips of a size the ring holds, more than one of them: those can be decoded by
  // several threads at once.
  std::unique_ptr<RowReader> OpenRowReader() override {
    TIFF* tif = tif_.get();
    if (!HoldsPlainRgbStrips(tif) || TIFFNumberOfStrips(tif) < 2 ||
        std::uint64_t{bandRows_} * info_.width * 3 > limits::kMaxTiffStripBandBytes) {
      return nullptr;
    }
    const int fd = fcntl(file_.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    auto reader = std::make_unique<TiffStripReader>(SourceFile(fd), info_.width, bandRows_);
    if (!reader->Open()) return nullptr;
    return reader;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t, std::uint32_t) override {
    // A second decode gets a new libtiff handle: after a damaged strip, the codec's state can
    // make the same file decode differently, or not at all, the second time.
    if (decoded_) {
      if (const Status status = OpenTiff(mapped_); status != Ok) return status;
    }
    decoded_ = true;
    // libtiff 4.5 refuses the first uncompressed tile of every read whose byte size is not a
    // multiple of 1 KiB (it compares against its rounded-up buffer), unless the file is
    // mapped. Such files get the in-memory copy.
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif_.get(), TIFFTAG_COMPRESSION, &compression);
    if (!mapped_ && TIFFIsTiled(tif_.get()) && compression == COMPRESSION_NONE &&
        TIFFTileSize64(tif_.get()) % 1024 != 0) {
      Status status = OpenTiff(true);
      if (status != Ok) return status;
      mapped_ = true;
    }
    TIFF* tif = tif_.get();
    if (cmykToSrgb_) return DecodeCmykBands(sink);
    if (HoldsPlainRgbStrips(tif)) return DecodeRgbStrips(sink);
    char message[1024] = {};
    TIFFRGBAImage reader{};
    // stoponerr 0: a damaged or missing strip leaves its rows white, the rest still decodes.
    if (!TIFFRGBAImageBegin(&reader, tif, 0, message)) return GenericError;
    // Ask for the file's own orientation: libtiff then copies rows as stored, and turning
    // them upright is left to the caller like for every other format.
    reader.req_orientation = reader.orientation;
    const std::uint16_t photometric = reader.photometric;
    // libtiff premultiplies unassociated alpha for colour images but hands grey ones over as
    // they are stored.
    const bool premultiplied =
        !((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
          reader.alpha == EXTRASAMPLE_UNASSALPHA);

    // One band of RGBA rows: a strip or a row of tiles, as libtiff decodes them.
    std::vector<std::uint32_t> band;
    Status status = Ok;
    try {
      band.resize(std::size_t{info_.width} * bandRows_);
    } catch (const std::bad_alloc&) {
      status = OutOfMemory;
    }
    if (status == Ok) status = sink.Begin(info_.width, info_.height, bandRows_);
    for (std::uint32_t y = 0; status == Ok && y < info_.height; y += bandRows_) {
      const std::uint32_t rows = std::min(bandRows_, info_.height - y);
      std::fill(band.begin(), band.end(), 0xFFFFFFFFu);  // opaque white where nothing lands
      reader.row_offset = static_cast<int>(y);
      reader.col_offset = 0;
      const unsigned errorsBefore = errors_;
      const bool decoded =
          TIFFRGBAImageGet(&reader, band.data(), info_.width, rows) != 0 && errors_ == errorsBefore;
      // Where libtiff gave up inside the band, what it copied out is whatever its buffer
      // held: the band is shown white rather than as memory that differs from one decode to
      // the next.
      if (!decoded) std::fill(band.begin(), band.end(), 0xFFFFFFFFu);
      std::uint8_t* out = sink.Next(rows);
      if (out == nullptr) break;
      for (std::uint32_t r = 0; r < rows; ++r) {
        ComposeRow(band.data() + std::size_t{r} * info_.width, out + r * sink.Stride(),
                   premultiplied);
      }
      sink.Commit(decoded);
    }
    TIFFRGBAImageEnd(&reader);
    return status;
  }

 private:
  // 8-bit RGB in strips, the commonest TIFF there is, already has the layout of RgbImage:
  // its strips decode straight into the image's rows, without the RGBA detour.
  static bool HoldsPlainRgbStrips(TIFF* tif) {
    std::uint16_t photometric = 0, samples = 0, bits = 0, planar = 0, format = 0;
    return !TIFFIsTiled(tif) && TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) &&
           photometric == PHOTOMETRIC_RGB &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) && samples == 3 &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) && bits == 8 &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar) &&
           planar == PLANARCONFIG_CONTIG &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format) && format == SAMPLEFORMAT_UINT;
  }

  Status DecodeRgbStrips(RowSink& sink) {
    TIFF* tif = tif_.get();
    if (std::uint64_t{bandRows_} * info_.width * 3 > limits::kMaxTiffStripBandBytes) {
      return DecodeRgbScanlines(sink);
    }
    if (const Status status = sink.Begin(info_.width, info_.height, bandRows_); status != Ok) {
      return status;
    }
    const std::size_t rowBytes = std::size_t{info_.width} * 3;
    const std::uint32_t strips = TIFFNumberOfStrips(tif);
    for (std::uint32_t strip = 0; strip < strips; ++strip) {
      const std::uint64_t first = std::uint64_t{strip} * bandRows_;
      if (first >= info_.height) break;
      const std::uint32_t rows =
          std::min<std::uint32_t>(bandRows_, info_.height - static_cast<std::uint32_t>(first));
      std::uint8_t* out = sink.Next(rows);
      if (out == nullptr) break;
      // Rows must be packed for libtiff: a sink with padding gets white.
      bool decoded = false;
      if (sink.Stride() == rowBytes) {
        decoded = ReadPlainStrip(tif, strip, out, rows, rowBytes);
      } else {
        FillWhite(out, rows, sink.Stride(), rowBytes);
      }
      sink.Commit(decoded);
    }
    return Ok;
  }

  // A strip too large to hold beside the image's rows (a whole picture in one strip) is read a
  // row at a time: libtiff decodes strips sequentially, so this costs no second pass.
  Status DecodeRgbScanlines(RowSink& sink) {
    TIFF* tif = tif_.get();
    if (const Status status = sink.Begin(info_.width, info_.height, 1); status != Ok) {
      return status;
    }
    for (std::uint32_t y = 0; y < info_.height; ++y) {
      std::uint8_t* out = sink.Next(1);
      if (out == nullptr) break;
      const bool decoded = TIFFReadScanline(tif, out, y, 0) == 1;
      if (!decoded) FillWhite(out, 1, 0, std::size_t{info_.width} * 3);
      sink.Commit(decoded);
    }
    return Ok;
  }

  // 8-bit contiguous CMYK (ReadTiffCmykProfile), a strip or a row of tiles at a time, through
  // the profile into the sink's rows. ReadHeader bounded a band and a tile to the strip limit.
  Status DecodeCmykBands(RowSink& sink) {
    TIFF* tif = tif_.get();
    const bool tiled = TIFFIsTiled(tif);
    const std::size_t rowBytes = std::size_t{info_.width} * 4;
    std::uint32_t tileWidth = 0;
    if (tiled) TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    if (tiled && tileWidth == 0) return GenericError;
    std::vector<std::uint8_t> band;
    std::vector<std::uint8_t> tile;
    try {
      band.resize(rowBytes * bandRows_);
      if (tiled) tile.resize(static_cast<std::size_t>(TIFFTileSize64(tif)));
    } catch (const std::bad_alloc&) {
      return OutOfMemory;
    }
    if (const Status status = sink.Begin(info_.width, info_.height, bandRows_); status != Ok) {
      return status;
    }
    for (std::uint32_t y = 0; y < info_.height; y += bandRows_) {
      const std::uint32_t rows = std::min(bandRows_, info_.height - y);
      const unsigned errorsBefore = errors_;
      bool decoded = true;
      if (!tiled) {
        decoded = TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, 0), band.data(),
                                       static_cast<tmsize_t>(rowBytes * rows)) > 0;
      }
      for (std::uint32_t x = 0; tiled && decoded && x < info_.width; x += tileWidth) {
        decoded = TIFFReadTile(tif, tile.data(), x, y, 0, 0) > 0;
        const std::size_t copyBytes = std::size_t{std::min(tileWidth, info_.width - x)} * 4;
        for (std::uint32_t r = 0; decoded && r < rows; ++r) {
          std::memcpy(band.data() + r * rowBytes + std::size_t{x} * 4,
                      tile.data() + std::size_t{r} * tileWidth * 4, copyBytes);
        }
      }
      decoded = decoded && errors_ == errorsBefore;
      std::uint8_t* out = sink.Next(rows);
      if (out == nullptr) break;
      for (std::uint32_t r = 0; r < rows; ++r) {
        std::uint8_t* row = out + r * sink.Stride();
        // A band libtiff could not decode is white, not whatever the buffer held.
        if (decoded) {
          cmykToSrgb_->Row(band.data() + r * rowBytes, row, info_.width);
        } else {
          FillWhite(row, 1, 0, std::size_t{info_.width} * 3);
        }
      }
      sink.Commit(decoded);
    }
    return Ok;
  }

  void ComposeRow(const std::uint32_t* abgr, std::uint8_t* rgb, bool premultiplied) const {
    for (std::uint32_t x = 0; x < info_.width; ++x, rgb += 3) {
      const std::uint32_t p = abgr[x];
      const std::uint8_t a = static_cast<std::uint8_t>(TIFFGetA(p));
      const std::uint8_t c[3] = {static_cast<std::uint8_t>(TIFFGetR(p)),
                                 static_cast<std::uint8_t>(TIFFGetG(p)),
                                 static_cast<std::uint8_t>(TIFFGetB(p))};
      for (int i = 0; i < 3; ++i) {
        // Premultiplied c already is c * a / 255; white contributes 255 - a.
        rgb[i] = premultiplied ? static_cast<std::uint8_t>(std::min(255, c[i] + 255 - a))
                               : OverWhite(c[i], a);
      }
    }
  }

  SourceFile file_;
  TiffHandle tif_;
  std::uint32_t bandRows_ = 1;
  bool mapped_ = false;
  bool decoded_ = false;
  unsigned errors_ = 0;
  std::unique_ptr<colour::CmykToSrgb> cmykToSrgb_;
};

}  // namespace

Status OpenTiffDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  return OpenIfHeaderReads<TiffDecoder>(std::move(file), decoder);
}

}  // namespace gdiplus
