// JPEG through libjpeg-turbo: baseline and progressive, grey, YCbCr, RGB, CMYK and YCCK,
// decoded at the smallest DCT scale the caller's minimum allows.
#include <cstring>
#include <utility>

#include "platform/gdiplus/colour/built_profile.h"
#include "platform/gdiplus/colour/cmyk_to_srgb.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/exif_fields.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/decode/jpeg/jpeg_glue.h"
#include "platform/gdiplus/decode/jpeg/jpeg_icc.h"
#include "platform/gdiplus/decode/jpeg/jpeg_metadata.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {
namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr unsigned kMaxMarkerBytes = 0xFFFF;
constexpr std::uint8_t kDensityDotsPerInch = 1;
constexpr std::uint8_t kDensityDotsPerCentimetre = 2;
constexpr std::uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};

// Inverted CMYK, as Adobe writes it (0 = full ink): the channel is ink-free where c and k are
// both 255. Plain CMYK (255 = full ink) is inverted first.
void CmykRowToRgb(const JSAMPLE* cmyk, std::uint8_t* rgb, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    for (int i = 0; i < 3; ++i) {
      unsigned c = inverted ? cmyk[i] : 255u - cmyk[i];
      rgb[i] = static_cast<std::uint8_t>((c * k + 127u) / 255u);
    }
  }
}

class JpegDecoder final : public Decoder {
 public:
  explicit JpegDecoder(SourceFile file) : file_(std::move(file)) {}
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;
  ~JpegDecoder() override {
    if (created_) jpeg_destroy_decompress(&cinfo_);
  }

  Status ReadHeader() {
    InstallJpegErrorHandler(cinfo_, errors_);
    if (!CreateAndReadHeader(this)) return StatusOfJpegError(errors_, UnknownImageFormat);
    Status status = CheckSourceSize(cinfo_.image_width, cinfo_.image_height);
    if (status != Ok) return status;
    info_.width = cinfo_.image_width;
    info_.height = cinfo_.image_height;

    ExifFields exif;
    for (jpeg_saved_marker_ptr m = cinfo_.marker_list; m != nullptr; m = m->next) {
      if (m->marker == kExifMarker && m->data_length >= sizeof kExifSignature &&
          std::memcmp(m->data, kExifSignature, sizeof kExifSignature) == 0) {
        exif = ParseExif(m->data, m->data_length);
        break;
      }
    }
    info_.orientation = exif.orientation;
    info_.metadata = ReadJpegMetadata(cinfo_);
    ReadProfile(exif.adobeRgbByConvention);
    // JFIF's density wins; cameras write none and keep theirs in EXIF.
    if (cinfo_.saw_JFIF_marker && cinfo_.density_unit == kDensityDotsPerInch) {
      info_.dpiX = DpiOrDefault(cinfo_.X_density);
      info_.dpiY = DpiOrDefault(cinfo_.Y_density);
    } else if (cinfo_.saw_JFIF_marker && cinfo_.density_unit == kDensityDotsPerCentimetre) {
      info_.dpiX = DpiOrDefault(cinfo_.X_density * kCentimetresPerInch);
      info_.dpiY = DpiOrDefault(cinfo_.Y_density * kCentimetresPerInch);
    } else {
      TakeExifResolution(exif, info_.dpiX, info_.dpiY);
    }
    return Ok;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t minWidth, std::uint32_t minHeight) override {
    if (started_) {
      if (const Status status = Restart(); status != Ok) return status;
    }
    started_ = true;

    // Shrink on load: libjpeg can decode straight to 1/2, 1/4 or 1/8 of the size by dropping
    // DCT coefficients, which costs a fraction of a full decode. The caller asks for twice
    // its target, so that a real reduction is left for the scaler's filter; we take the
    // smallest scale whose output (rounded up, as libjpeg does) still covers that minimum on
    // both axes.
    cinfo_.scale_num = 1;
    cinfo_.scale_denom = 1;
    for (unsigned denom : {8u, 4u, 2u}) {
      if ((info_.width + denom - 1) / denom >= minWidth &&
          (info_.height + denom - 1) / denom >= minHeight) {
        cinfo_.scale_denom = denom;
        break;
      }
    }
    const bool cmyk = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    cinfo_.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (!Start(this)) return StatusOfJpegError(errors_, GenericError);

    if (const Status status = sink.Begin(cinfo_.output_width, cinfo_.output_height, 1);
        status != Ok) {
      return status;
    }
    if (cmyk) {
      try {
        cmykRow_.resize(std::size_t{cinfo_.output_width} * 4);
      } catch (const std::bad_alloc&) {
        return OutOfMemory;
      }
    }
    sink_ = &sink;
    ReadRows(this);
    sink_ = nullptr;
    // A file that breaks off mid-way keeps the rows it gave; the sink pads the rest white.
    return Ok;
  }

 private:
  // A second decode starts from a new decompressor: one that has decoded before keeps tables
  // from the first round that a header read again does not replace, and a damaged file can
  // then decode the first time and fail the second.
  Status Restart() {
    jpeg_destroy_decompress(&cinfo_);
    created_ = false;
    cinfo_ = {};
    errors_ = {};
    source_.manager = {};
    source_.exhausted = false;
    source_.scanWhenExhausted = 0;
    file_.Seek(0);
    return ReadHeader();
  }

  // An RGB or grey picture hands its profile on with the pixels as they are; CMYK is
  // converted through its profile here, row by row, or by the formula when it has none. An RGB
  // photo without one that its camera marked as Adobe RGB by EXIF convention gets that profile.
  void ReadProfile(bool adobeRgbByConvention) {
    const J_COLOR_SPACE space = cinfo_.jpeg_color_space;
    if (space == JCS_CMYK || space == JCS_YCCK) {
      // Adobe's APP14 marks the inverted CMYK that Photoshop writes, as in ReadRows.
      if (!cmykToSrgb_) {
        cmykToSrgb_ =
            colour::CmykToSrgb::FromIcc(ReadJpegIccProfile(cinfo_), cinfo_.saw_Adobe_marker);
      }
      return;
    }
    info_.profile = {ReadJpegIccProfile(cinfo_), space == JCS_GRAYSCALE};
    if (info_.profile.icc.empty() && adobeRgbByConvention && space != JCS_GRAYSCALE) {
      info_.profile.icc = colour::AdobeRgbProfile();
    }
  }

  // The functions below call setjmp. They hold no C++ objects with destructors, so that a
  // longjmp from libjpeg leaves nothing to unwind; what they produce goes into members.
  static bool CreateAndReadHeader(JpegDecoder* self) {
    if (setjmp(self->errors_.jump)) return false;
    jpeg_create_decompress(&self->cinfo_);
    self->created_ = true;
    InstallJpegSource(self->cinfo_, self->source_, self->file_);
    InstallJpegScanLimit(self->cinfo_, self->scanLimit_, limits::kMaxJpegScans);
    jpeg_save_markers(&self->cinfo_, kExifMarker, kMaxMarkerBytes);
    jpeg_save_markers(&self->cinfo_, kJpegIccMarker, kMaxMarkerBytes);
    jpeg_save_markers(&self->cinfo_, kJpegPhotoshopMarker, kMaxMarkerBytes);
    return jpeg_read_header(&self->cinfo_, TRUE) == JPEG_HEADER_OK;
  }

  static bool Start(JpegDecoder* self) {
    if (setjmp(self->errors_.jump)) return false;
    return jpeg_start_decompress(&self->cinfo_) == TRUE;
  }

  // A row taken from the sink but not filled when libjpeg gives up is handed back white.
  static void ReadRows(JpegDecoder* self) {
    self->pendingRow_ = nullptr;
    if (setjmp(self->errors_.jump)) {
      self->ReturnPendingRowWhite();
      return;
    }
    jpeg_decompress_struct& cinfo = self->cinfo_;
    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    // Adobe's APP14 marks the inverted CMYK that Photoshop writes, which is nearly all of it.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
      std::uint8_t* out = self->sink_->Next(1);
      if (out == nullptr) return;
      self->pendingRow_ = out;
      JSAMPROW row = cmyk ? self->cmykRow_.data() : out;
      if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
        self->ReturnPendingRowWhite();
        return;
      }
      if (cmyk && self->cmykToSrgb_) {
        self->cmykToSrgb_->Row(row, out, cinfo.output_width);
      } else if (cmyk) {
        CmykRowToRgb(row, out, cinfo.output_width, inverted);
      }
      self->pendingRow_ = nullptr;
      self->sink_->Commit(self->RowFromTheFile());
    }
  }

  // Once the data has run out, libjpeg makes up the rest of the rows; a progressive file whose
  // first scan was complete already has every row, however coarsely.
  bool RowFromTheFile() const {
    if (!source_.exhausted) return true;
    return cinfo_.progressive_mode && source_.scanWhenExhausted > 1;
  }

  void ReturnPendingRowWhite() {
    if (pendingRow_ == nullptr) return;
    FillWhite(pendingRow_, 1, 0, std::size_t{cinfo_.output_width} * 3);
    pendingRow_ = nullptr;
    sink_->Commit(false);
  }

  SourceFile file_;
  jpeg_decompress_struct cinfo_{};
  JpegErrorHandler errors_{};
  JpegSource source_{};
  JpegScanLimit scanLimit_{};
  bool created_ = false;
  bool started_ = false;
  RowSink* sink_ = nullptr;
  std::uint8_t* pendingRow_ = nullptr;
  std::vector<JSAMPLE> cmykRow_;
  std::unique_ptr<colour::CmykToSrgb> cmykToSrgb_;
};

}  // namespace

Status OpenJpegDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  return OpenIfHeaderReads<JpegDecoder>(std::move(file), decoder);
}

}  // namespace gdiplus
