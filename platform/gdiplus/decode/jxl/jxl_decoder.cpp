// JPEG XL through libjxl: lossy (VarDCT) and lossless (modular), grey and colour, alpha over
// white, the first frame of an animation, 8 bits per channel. Rows stream through libjxl's
// image-out callback as its groups finish; the work is spread over the layer's own threads.
#include <jxl/decode.h>

#include <new>
#include <optional>
#include <utility>

#include "platform/gdiplus/colour/icc_primaries.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/exif_fields.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/decode/jxl/jxl_boxes.h"
#include "platform/gdiplus/decode/jxl/jxl_input.h"
#include "platform/gdiplus/decode/jxl/jxl_rows.h"
#include "platform/gdiplus/decode/jxl/jxl_runner.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {
namespace {

struct JxlDecoderDeleter {
  void operator()(JxlDecoder* dec) const { JxlDecoderDestroy(dec); }
};
using JxlDecoderPtr = std::unique_ptr<JxlDecoder, JxlDecoderDeleter>;

// Pixels as libjxl would show them need nothing from us: sRGB, or grey on sRGB's curve.
bool IsSrgb(const JxlColorEncoding& c) {
  const bool srgbCurve = c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
  const bool d65 = c.white_point == JXL_WHITE_POINT_D65;
  if (c.color_space == JXL_COLOR_SPACE_GRAY) return srgbCurve && d65;
  return c.color_space == JXL_COLOR_SPACE_RGB && srgbCurve && d65 &&
         c.primaries == JXL_PRIMARIES_SRGB;
}

class JpegXlDecoder final : public Decoder {
 public:
  explicit JpegXlDecoder(SourceFile file) : file_(std::move(file)), input_(file_) {}

  // The codestream's header (size, orientation, channels), its colour and, in a container,
  // the Exif and xml boxes.
  Status ReadHeader() {
    std::uint8_t head[2] = {};
    file_.Seek(0);
    container_ = !(file_.Read(head, 2) == 2 && head[0] == 0xFF && head[1] == 0x0A);
    if (const Status status = Start(JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_BOX);
        status != Ok) {
      return status;
    }
    JxlDecoder* dec = dec_.get();
    JxlBoxes boxes;
    bool haveColour = false;
    for (;;) {
      const JxlDecoderStatus event = JxlDecoderProcessInput(dec);
      if (event == JXL_DEC_NEED_MORE_INPUT) {
        Status status = Ok;
        if (input_.Feed(dec, status)) continue;
        if (status != Ok) return status;
        if (!haveColour) return UnknownImageFormat;
        break;  // boxes cut off at the end cost only their metadata
      }
      if (event == JXL_DEC_BOX) {
        boxes.OnBox(dec);
      } else if (event == JXL_DEC_BOX_NEED_MORE_OUTPUT) {
        boxes.OnNeedMoreOutput(dec);
      } else if (event == JXL_DEC_BASIC_INFO) {
        if (const Status status = TakeBasicInfo(); status != Ok) return status;
      } else if (event == JXL_DEC_COLOR_ENCODING) {
        PreferDisplayableColour();
        TakeProfile();
        haveColour = true;
        // A bare codestream has no boxes. In a container they may follow the codestream's
        // header, or all of it (libjxl skips its frames without decoding them when no pixels
        // are asked for, but the file is read to its end).
        if (!container_) break;
      } else if (event == JXL_DEC_SUCCESS && haveColour) {
        break;
      } else if (haveColour) {
        break;  // damage past the header is the decode's to find
      } else {
        return UnknownImageFormat;
      }
    }
    boxes.Finish(dec, info_.metadata);
    // The codestream's orientation is the one that counts; the EXIF one is never applied on
    // top of it. EXIF gives the resolution, which the codestream does not record.
    TakeExifResolution(ParseExif(info_.metadata.exif.data(), info_.metadata.exif.size()),
                       info_.dpiX, info_.dpiY);
    return Ok;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t, std::uint32_t) override {
    if (const Status status = Start(JXL_DEC_COLOR_ENCODING | JXL_DEC_FRAME | JXL_DEC_FULL_IMAGE);
        status != Ok) {
      return status;
    }
    JxlDecoder* dec = dec_.get();
    // Our threads, not libjxl's: a thread that cannot be had then costs speed, not the process.
    if (JxlDecoderSetParallelRunner(dec, RunJxlOnShares, nullptr) != JXL_DEC_SUCCESS) {
      return GenericError;
    }
    const JxlPixelFormat format{alpha_ ? 4u : 3u, JxlRows::kType, JXL_NATIVE_ENDIAN, 0};
    std::optional<JxlRows> rows;
    for (;;) {
      const JxlDecoderStatus event = JxlDecoderProcessInput(dec);
      if (rows && rows->failed()) return OutOfMemory;
      if (event == JXL_DEC_NEED_MORE_INPUT) {
        Status status = Ok;
        if (input_.Feed(dec, status)) continue;
        if (status != Ok) return status;
        // The file ends early: the rows begun go on, white where nothing came.
        if (!rows) return GenericError;
        rows->DeliverBegun();
        return Ok;
      }
      if (event == JXL_DEC_COLOR_ENCODING) {
        PreferDisplayableColour();
      } else if (event == JXL_DEC_FRAME && !rows) {
        if (const Status status = sink.Begin(info_.width, info_.height, 1); status != Ok) {
          return status;
        }
        try {
          rows.emplace(sink, info_.width, info_.height, alpha_);
        } catch (const std::bad_alloc&) {
          return OutOfMemory;
        }
        if (JxlDecoderSetImageOutCallback(dec, &format, JxlRows::Callback, &*rows) !=
            JXL_DEC_SUCCESS) {
          return GenericError;
        }
      } else if (event == JXL_DEC_FULL_IMAGE || event == JXL_DEC_SUCCESS) {
        // The first frame is the picture (an animation's first, as for GIF): stop here.
        if (!rows) return GenericError;
        rows->DeliverBegun();
        return Ok;
      } else if (event == JXL_DEC_ERROR) {
        // A damaged group stops libjxl; what came before it is kept.
        if (!rows) return GenericError;
        rows->DeliverBegun();
        return Ok;
      } else if (event != JXL_DEC_FRAME) {
        return GenericError;
      }
    }
  }

 private:
  // A new libjxl decoder from the start of the file, reporting `events`, keeping the stored
  // orientation (the drawing turns the scaled result, which is cheaper than turning the
  // source) and decompressing metadata boxes.
  Status Start(int events) {
    dec_.reset(JxlDecoderCreate(nullptr));
    if (!dec_) return OutOfMemory;
    JxlDecoder* dec = dec_.get();
    input_.Rewind();
    if (JxlDecoderSubscribeEvents(dec, events) != JXL_DEC_SUCCESS ||
        JxlDecoderSetKeepOrientation(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE) != JXL_DEC_SUCCESS) {
      return GenericError;
    }
    // Without Brotli in libjxl compressed boxes are skipped, which costs only their metadata.
    JxlDecoderSetDecompressBoxes(dec, JXL_TRUE);
    return Ok;
  }

  Status TakeBasicInfo() {
    JxlBasicInfo basic{};
    if (JxlDecoderGetBasicInfo(dec_.get(), &basic) != JXL_DEC_SUCCESS) return UnknownImageFormat;
    if (const Status status = CheckSourceSize(basic.xsize, basic.ysize); status != Ok) {
      return status;
    }
    info_.width = basic.xsize;
    info_.height = basic.ysize;
    info_.orientation = basic.orientation >= 1 && basic.orientation <= 8 ? basic.orientation : 1;
    grey_ = basic.num_color_channels == 1;
    alpha_ = basic.alpha_bits > 0;
    xyb_ = !basic.uses_original_profile;
    return Ok;
  }

  // A lossy file is stored in libjxl's own colour space and can be delivered in any: libjxl
  // picks the original one where the file describes it by primaries and a curve, else (the
  // original was an ICC profile) linear light, which 8 bits would band in the shadows. Such a
  // file is asked for on sRGB's curve instead, in the primaries and white of its original
  // profile where that is a matrix profile (its gamut kept), else in sRGB's.
  void PreferDisplayableColour() {
    if (!xyb_) return;
    JxlDecoder* dec = dec_.get();
    JxlColorEncoding data{};
    if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &data) !=
            JXL_DEC_SUCCESS ||
        data.transfer_function != JXL_TRANSFER_FUNCTION_LINEAR) {
      return;
    }
    data.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
    if (data.color_space == JXL_COLOR_SPACE_RGB) {
      if (const auto original = OriginalPrimaries()) {
        data.white_point = JXL_WHITE_POINT_CUSTOM;
        data.white_point_xy[0] = original->white.x;
        data.white_point_xy[1] = original->white.y;
        data.primaries = JXL_PRIMARIES_CUSTOM;
        data.primaries_red_xy[0] = original->red.x;
        data.primaries_red_xy[1] = original->red.y;
        data.primaries_green_xy[0] = original->green.x;
        data.primaries_green_xy[1] = original->green.y;
        data.primaries_blue_xy[0] = original->blue.x;
        data.primaries_blue_xy[1] = original->blue.y;
        if (JxlDecoderSetPreferredColorProfile(dec, &data) == JXL_DEC_SUCCESS) return;
        data.white_point = JXL_WHITE_POINT_D65;
        data.primaries = JXL_PRIMARIES_SRGB;
      }
    }
    JxlDecoderSetPreferredColorProfile(dec, &data);
  }

  std::optional<colour::RgbPrimaries> OriginalPrimaries() {
    JxlDecoder* dec = dec_.get();
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0 || size > limits::kMaxIccProfileBytes) {
      return std::nullopt;
    }
    std::vector<std::uint8_t> icc(size);
    if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, icc.data(),
                                       size) != JXL_DEC_SUCCESS) {
      return std::nullopt;
    }
    return colour::PrimariesOfIcc(icc);
  }

  // The profile of the pixels as delivered, from libjxl, which builds one for a colour
  // encoding given by its parameters (Display P3, Rec. 2020, ...); sRGB needs none.
  void TakeProfile() {
    JxlDecoder* dec = dec_.get();
    info_.profile = {};
    JxlColorEncoding data{};
    if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &data) ==
            JXL_DEC_SUCCESS &&
        IsSrgb(data)) {
      return;
    }
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0 || size > limits::kMaxIccProfileBytes) {
      return;
    }
    std::vector<std::uint8_t> icc;
    try {
      icc.resize(size);
    } catch (const std::bad_alloc&) {
      return;
    }
    if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(),
                                       size) != JXL_DEC_SUCCESS) {
      return;
    }
    info_.profile = {std::move(icc), grey_};
  }

  SourceFile file_;
  JxlInput input_;
  JxlDecoderPtr dec_;
  bool alpha_ = false;
  bool container_ = false;
  bool grey_ = false;
  bool xyb_ = false;
};

}  // namespace

Status OpenJxlDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  return OpenIfHeaderReads<JpegXlDecoder>(std::move(file), decoder);
}

}  // namespace gdiplus
