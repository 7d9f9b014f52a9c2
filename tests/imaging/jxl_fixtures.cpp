/*
 * Encodes the spec's frames through one libjxl encoder, in a fixed order: basic info, colour,
 * metadata boxes, frame settings, frames, then closing the input and draining the output. The
 * checks are EXPECT_EQ, which does not return, so a failed step fails the test while the code
 * still runs on to destroy the encoder.
 */
#include "tests/imaging/jxl_fixtures.h"

#include <gtest/gtest.h>
#include <jxl/encode.h>

namespace decode_test {

Bytes MakeJxl(const JxlSpec& spec) {
  JxlEncoder* enc = JxlEncoderCreate(nullptr);
  const bool alpha = spec.channels == 2 || spec.channels == 4;
  const bool animated = spec.frames.size() > 1;
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = spec.width;
  info.ysize = spec.height;
  info.bits_per_sample = 8;
  info.num_color_channels = spec.channels <= 2 ? 1 : 3;
  info.num_extra_channels = alpha ? 1 : 0;
  info.alpha_bits = alpha ? 8 : 0;
  // Lossless coding needs the samples kept in their original colour space; otherwise libjxl
  // converts them to XYB, which does not give them back exactly.
  info.uses_original_profile = spec.lossless ? JXL_TRUE : JXL_FALSE;
  info.orientation = static_cast<JxlOrientation>(spec.orientation);
  if (animated) {
    info.have_animation = JXL_TRUE;
    // Ten ticks a second, so a frame of duration 1 shows for 100 ms.
    info.animation.tps_numerator = 10;
    info.animation.tps_denominator = 1;
  }
  EXPECT_EQ(JxlEncoderSetBasicInfo(enc, &info), JXL_ENC_SUCCESS);
  JxlColorEncoding colour;
  JxlColorEncodingSetToSRGB(&colour, spec.channels <= 2 ? JXL_TRUE : JXL_FALSE);
  // Only one field of the sRGB encoding changes: P3 keeps the sRGB transfer curve, linear keeps
  // the sRGB primaries.
  if (spec.colour == JxlColour::kDisplayP3) colour.primaries = JXL_PRIMARIES_P3;
  if (spec.colour == JxlColour::kLinearSrgb)
    colour.transfer_function = JXL_TRANSFER_FUNCTION_LINEAR;
  if (spec.icc.empty()) {
    EXPECT_EQ(JxlEncoderSetColorEncoding(enc, &colour), JXL_ENC_SUCCESS);
  } else {
    EXPECT_EQ(JxlEncoderSetICCProfile(enc, spec.icc.data(), spec.icc.size()), JXL_ENC_SUCCESS);
  }
  if (!spec.exifBox.empty() || !spec.xmlBox.empty()) {
    EXPECT_EQ(JxlEncoderUseBoxes(enc), JXL_ENC_SUCCESS);
    if (!spec.exifBox.empty()) {
      JxlEncoderAddBox(enc, "Exif", spec.exifBox.data(), spec.exifBox.size(), JXL_FALSE);
    }
    if (!spec.xmlBox.empty()) {
      // The last argument asks for a compressed box, unlike the Exif one above.
      JxlEncoderAddBox(enc, "xml ", spec.xmlBox.data(), spec.xmlBox.size(), JXL_TRUE);
    }
    JxlEncoderCloseBoxes(enc);
  }
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
  JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 3);
  if (spec.lossless) {
    JxlEncoderSetFrameLossless(settings, JXL_TRUE);
  } else {
    JxlEncoderSetFrameDistance(settings, 1.0f);
  }
  // Alignment 0 means rows packed without padding, so a frame holds width * height * channels
  // bytes.
  const JxlPixelFormat format{spec.channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  for (const Bytes& frame : spec.frames) {
    if (animated) {
      JxlFrameHeader header;
      JxlEncoderInitFrameHeader(&header);
      header.duration = 1;
      JxlEncoderSetFrameHeader(settings, &header);
    }
    EXPECT_EQ(JxlEncoderAddImageFrame(settings, &format, frame.data(), frame.size()),
              JXL_ENC_SUCCESS);
  }
  JxlEncoderCloseInput(enc);
  Bytes out(4096);
  std::uint8_t* next = out.data();
  std::size_t avail = out.size();
  JxlEncoderStatus status;
  while ((status = JxlEncoderProcessOutput(enc, &next, &avail)) == JXL_ENC_NEED_MORE_OUTPUT) {
    // Taken before the resize, which may move the buffer and leave `next` dangling: with 4000 of
    // 4096 bytes used, 4192 are free afterwards.
    const std::size_t used = static_cast<std::size_t>(next - out.data());
    out.resize(out.size() * 2);
    next = out.data() + used;
    avail = out.size() - used;
  }
  EXPECT_EQ(status, JXL_ENC_SUCCESS);
  out.resize(static_cast<std::size_t>(next - out.data()));
  JxlEncoderDestroy(enc);
  return out;
}

}  // namespace decode_test
