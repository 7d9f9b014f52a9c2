/*
 * Builds HEIF test files in memory: single HEIC pictures with libheif, AVIF stills, grids and
 * sequences with libavif, and HEIC grids put together box by box. MakeHeif turns a spec into a
 * finished file through one of the two encoders. MakeHeicGrid instead starts from finished HEIC
 * files, takes the coded picture out of each and writes a new container around them. Two further
 * functions edit a finished file's bytes, one shortening its coded data, the other reordering its
 * metadata. A checked step that fails yields empty Bytes, so a caller has to test for that before
 * using the result.
 */
#include "tests/imaging/heif_fixtures.h"

#include <avif/avif.h>
#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdiplus/decode/heif/heif_items.h"
#include "platform/gdiplus/file/source_file.h"

namespace decode_test {
namespace {

// These deleters let unique_ptr hold libheif's C handles, so that each early return in MakeHeic
// releases whatever was made before it.
struct HeifContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifImageFree {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct HeifEncoderFree {
  void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct HeifHandleFree {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};

// libheif hands back the userdata given to heif_context_write, which therefore has to point to a
// Bytes. Each call appends, so output in several pieces adds up in order.
heif_error Collect(heif_context*, const void* data, std::size_t size, void* userdata) {
  auto* out = static_cast<Bytes*>(userdata);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

// Encodes with libheif. spec.rgba holds four samples per pixel even without alpha, each already at
// spec.bitDepth.
Bytes MakeHeic(const HeifSpec& spec) {
  std::unique_ptr<heif_context, HeifContextFree> ctx(heif_context_alloc());
  const bool deep = spec.bitDepth > 8;
  // Above 8 bits a sample takes two bytes, low byte first. The fill loop below writes exactly the
  // layout chosen here, so the two must change together.
  const heif_chroma chroma =
      spec.alpha ? (deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA)
                 : (deep ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB);
  heif_image* raw = nullptr;
  if (heif_image_create(static_cast<int>(spec.width), static_cast<int>(spec.height),
                        heif_colorspace_RGB, chroma, &raw)
          .code != heif_error_Ok) {
    return {};
  }
  std::unique_ptr<heif_image, HeifImageFree> image(raw);
  if (heif_image_add_plane(image.get(), heif_channel_interleaved, static_cast<int>(spec.width),
                           static_cast<int>(spec.height), spec.bitDepth)
          .code != heif_error_Ok) {
    return {};
  }
  // libheif may pad its rows, so each row is found through the stride and not from width times
  // channels.
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  const int channels = spec.alpha ? 4 : 3;
  for (std::uint32_t y = 0; y < spec.height; ++y) {
    std::uint8_t* row = plane + y * static_cast<std::size_t>(stride);
    for (std::uint32_t x = 0; x < spec.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        // The source steps by 4 samples per pixel, the plane by `channels`. At width 10 the green
        // of pixel (2, 1) is sample (10 + 2) * 4 + 1 = 49; without alpha it goes to byte 2 * 3 + 1
        // = 7 of its row, or to bytes 14 and 15 when deep.
        const std::uint16_t v = spec.rgba[(std::size_t{y} * spec.width + x) * 4 + c];
        if (deep) {
          row[(x * channels + c) * 2] = static_cast<std::uint8_t>(v);
          row[(x * channels + c) * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
        } else {
          row[x * channels + c] = static_cast<std::uint8_t>(v);
        }
      }
    }
  }
  if (!spec.icc.empty()) {
    heif_image_set_raw_color_profile(image.get(), "prof", spec.icc.data(), spec.icc.size());
  }
  // Declared before the encoding options, which may point to it, so that it is still there during
  // the encode and is freed after them.
  std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> nclx(
      heif_nclx_color_profile_alloc(), heif_nclx_color_profile_free);
  if (spec.nclx) {
    heif_nclx_color_profile_set_color_primaries(nclx.get(), spec.nclx->primaries);
    heif_nclx_color_profile_set_transfer_characteristics(nclx.get(), spec.nclx->transfer);
    heif_nclx_color_profile_set_matrix_coefficients(nclx.get(), spec.nclx->matrix);
    nclx->full_range_flag = spec.nclx->fullRange;
  }
  // Comes after the spec's own values so that lossless wins: matrix 0 is the identity, which
  // stores RGB without a conversion that would round, and full range avoids rescaling.
  if (spec.lossless) {
    heif_nclx_color_profile_set_matrix_coefficients(nclx.get(), 0);
    nclx->full_range_flag = 1;
  }
  if (spec.nclx || spec.lossless) heif_image_set_nclx_color_profile(image.get(), nclx.get());
  heif_encoder* rawEncoder = nullptr;
  if (heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &rawEncoder).code !=
      heif_error_Ok) {
    return {};
  }
  std::unique_ptr<heif_encoder, HeifEncoderFree> encoder(rawEncoder);
  // Lossless coding alone is not enough: with subsampled chroma, colour would be lost before the
  // encoder saw it, hence 4:4:4.
  if (spec.lossless) {
    heif_encoder_set_lossless(encoder.get(), 1);
    heif_encoder_set_parameter(encoder.get(), "chroma", "444");
  } else {
    heif_encoder_set_lossy_quality(encoder.get(), 90);
  }
  std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
      heif_encoding_options_alloc(), heif_encoding_options_free);
  if (spec.nclx || spec.lossless) options->output_nclx_profile = nclx.get();
  // libheif leaves the nclx box out by default (macOS once misread it); phones write it.
  options->macOS_compatibility_workaround_no_nclx_profile = 0;
  heif_image_handle* rawHandle = nullptr;
  // The handle stands for the encoded item. EXIF and XMP are attached to it, so they can only
  // follow the encode, and must precede the write.
  if (heif_context_encode_image(ctx.get(), image.get(), encoder.get(), options.get(), &rawHandle)
          .code != heif_error_Ok) {
    return {};
  }
  std::unique_ptr<heif_image_handle, HeifHandleFree> handle(rawHandle);
  if (!spec.exif.empty()) {
    heif_context_add_exif_metadata(ctx.get(), handle.get(), spec.exif.data(),
                                   static_cast<int>(spec.exif.size()));
  }
  if (!spec.xmp.empty()) {
    heif_context_add_XMP_metadata(ctx.get(), handle.get(), spec.xmp.data(),
                                  static_cast<int>(spec.xmp.size()));
  }
  Bytes out;
  heif_writer writer{1, Collect};
  if (heif_context_write(ctx.get(), &writer, &out).code != heif_error_Ok) return {};
  return out;
}

struct AvifImageFree {
  void operator()(avifImage* i) const { avifImageDestroy(i); }
};
struct AvifEncoderFree {
  void operator()(avifEncoder* e) const { avifEncoderDestroy(e); }
};

// Makes one still, sequence frame or grid cell. The pixels come from `rgba` and not from
// spec.rgba, so that cells and later frames can share the spec's settings; it needs width * height
// * 4 samples. Null if the colour conversion fails or the crop cannot be expressed.
std::unique_ptr<avifImage, AvifImageFree> AvifFrame(const HeifSpec& spec,
                                                    const std::vector<std::uint16_t>& rgba) {
  std::unique_ptr<avifImage, AvifImageFree> image(
      avifImageCreate(spec.width, spec.height, static_cast<std::uint32_t>(spec.bitDepth),
                      spec.lossless ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420));
  image->yuvRange = AVIF_RANGE_FULL;
  if (spec.nclx) {
    image->colorPrimaries = static_cast<avifColorPrimaries>(spec.nclx->primaries);
    image->transferCharacteristics = static_cast<avifTransferCharacteristics>(spec.nclx->transfer);
    image->matrixCoefficients = static_cast<avifMatrixCoefficients>(spec.nclx->matrix);
    image->yuvRange = spec.nclx->fullRange ? AVIF_RANGE_FULL : AVIF_RANGE_LIMITED;
  }
  // Overrides the matrix the spec's nclx may have set, while its primaries, transfer and range
  // stay.
  if (spec.lossless) image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image.get());
  rgb.format = AVIF_RGB_FORMAT_RGBA;
  rgb.depth = spec.bitDepth > 8 ? 16 : 8;
  avifRGBImageAllocatePixels(&rgb);
  const int max = (1 << spec.bitDepth) - 1;
  for (std::uint32_t y = 0; y < spec.height; ++y) {
    for (std::uint32_t x = 0; x < spec.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        const std::size_t i = (std::size_t{y} * spec.width + x) * 4 + c;
        // Without alpha in the spec the fourth sample is made opaque, 255 at 8 bits or 1023 at 10,
        // whatever `rgba` holds there.
        std::uint16_t v = spec.alpha || c < 3 ? rgba[i] : static_cast<std::uint16_t>(max);
        // At 10 bits, 1023 becomes 65535 and 512 becomes (512 * 65535 + 511) / 1023 = 32800;
        // adding max / 2 rounds to the nearest value.
        if (rgb.depth == 16) {
          // 16-bit RGB for a deeper image: libavif scales it down to the image's depth.
          v = static_cast<std::uint16_t>((v * 65535 + max / 2) / max);
          std::memcpy(rgb.pixels + y * rgb.rowBytes + (x * 4 + c) * 2, &v, 2);
        } else {
          rgb.pixels[y * rgb.rowBytes + x * 4 + c] = static_cast<std::uint8_t>(v);
        }
      }
    }
  }
  // The RGB buffer is freed before the result is looked at, so a failed conversion does not leak
  // it.
  const avifResult converted = avifImageRGBToYUV(image.get(), &rgb);
  avifRGBImageFreePixels(&rgb);
  if (converted != AVIF_RESULT_OK) return nullptr;
  if (!spec.icc.empty()) avifImageSetProfileICC(image.get(), spec.icc.data(), spec.icc.size());
  if (!spec.exif.empty()) {
    avifImageSetMetadataExif(image.get(), spec.exif.data(), spec.exif.size());
    // libavif reads the EXIF orientation into irot/imir when it is given the block; the tests
    // say those themselves.
    image->transformFlags &= ~(AVIF_TRANSFORM_IROT | AVIF_TRANSFORM_IMIR);
  }
  if (!spec.xmp.empty()) avifImageSetMetadataXMP(image.get(), spec.xmp.data(), spec.xmp.size());
  // Has to follow the EXIF block above, which clears both flags. Rotation 0 writes no irot at all,
  // whereas mirror uses a negative value for none because 0 is a valid mode.
  if (spec.rotation != 0) {
    image->transformFlags |= AVIF_TRANSFORM_IROT;
    image->irot.angle = static_cast<std::uint8_t>(spec.rotation);
  }
  if (spec.mirror >= 0) {
    image->transformFlags |= AVIF_TRANSFORM_IMIR;
    image->imir.mode = static_cast<std::uint8_t>(spec.mirror);
  }
  // The crop is x, y, width, height, and width 0 means none. A clap box stores a size and a centre
  // offset as fractions, so libavif converts the rectangle and can refuse one that does not fit
  // the image or its chroma format.
  if (spec.crop[2] > 0) {
    const avifCropRect rect{spec.crop[0], spec.crop[1], spec.crop[2], spec.crop[3]};
    avifDiagnostics diag{};
    if (!avifCleanApertureBoxConvertCropRect(&image->clap, &rect, spec.width, spec.height,
                                             image->yuvFormat, &diag)) {
      return nullptr;
    }
    image->transformFlags |= AVIF_TRANSFORM_CLAP;
  }
  return image;
}

// Takes one of three ways: a grid if both grid counts are set, in which case laterFrames is not
// used; a single still; or a sequence when there are later frames.
Bytes MakeAvif(const HeifSpec& spec) {
  std::unique_ptr<avifEncoder, AvifEncoderFree> encoder(avifEncoderCreate());
  encoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
  encoder->speed = AVIF_SPEED_FASTEST;
  encoder->maxThreads = 2;
  // Equal minimum and maximum pin the quantizer, so the encoder cannot trade quality for size.
  // Alpha gets the same value, as lossless has to cover it too.
  const int quantizer = spec.lossless ? AVIF_QUANTIZER_LOSSLESS : 10;
  encoder->minQuantizer = encoder->maxQuantizer = quantizer;
  encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;
  if (spec.gridColumns > 0 && spec.gridRows > 0) {
    // A cell keeps all of the spec but its size, so profiles, metadata and transforms go into each
    // cell. The division drops a remainder: 129 pixels in 2 columns give cells of 64 and leave out
    // the last pixel column.
    HeifSpec cell = spec;
    cell.width = spec.width / spec.gridColumns;
    cell.height = spec.height / spec.gridRows;
    // `cells` owns the images and `pointers` is the plain array libavif's C call takes. Growing
    // `cells` moves only the owners, so the pointers stay valid.
    std::vector<std::unique_ptr<avifImage, AvifImageFree>> cells;
    std::vector<const avifImage*> pointers;
    for (std::uint32_t row = 0; row < spec.gridRows; ++row) {
      for (std::uint32_t column = 0; column < spec.gridColumns; ++column) {
        std::vector<std::uint16_t> rgba;
        for (std::uint32_t y = 0; y < cell.height; ++y) {
          for (std::uint32_t x = 0; x < cell.width; ++x) {
            // The cell's pixel within the whole picture: at width 128 with 64 x 64 cells, the
            // first pixel of row 1, column 1 is sample (64 * 128 + 64) * 4 = 33024.
            const std::size_t at =
                ((row * cell.height + y) * std::size_t{spec.width} + column * cell.width + x) * 4;
            rgba.insert(rgba.end(), spec.rgba.begin() + at, spec.rgba.begin() + at + 4);
          }
        }
        cells.push_back(AvifFrame(cell, rgba));
        if (!cells.back()) return {};
        pointers.push_back(cells.back().get());
      }
    }
    if (avifEncoderAddImageGrid(encoder.get(), spec.gridColumns, spec.gridRows, pointers.data(),
                                AVIF_ADD_IMAGE_FLAG_SINGLE) != AVIF_RESULT_OK) {
      return {};
    }
    avifRWData output = AVIF_DATA_EMPTY;
    if (avifEncoderFinish(encoder.get(), &output) != AVIF_RESULT_OK) return {};
    // Copied out first, because libavif's buffer is freed on the next line.
    Bytes out(output.data, output.data + output.size);
    avifRWDataFree(&output);
    return out;
  }
  const auto first = AvifFrame(spec, spec.rgba);
  if (!first) return {};
  // The single-image flag makes a still; a sequence must not have it on any frame, the first
  // included.
  const avifAddImageFlags flags =
      spec.laterFrames.empty() ? AVIF_ADD_IMAGE_FLAG_SINGLE : AVIF_ADD_IMAGE_FLAG_NONE;
  if (avifEncoderAddImage(encoder.get(), first.get(), 1, flags) != AVIF_RESULT_OK) return {};
  // Each later frame is one flat colour. AvifFrame reads four samples per pixel, so a colour needs
  // all four, also without alpha.
  for (const auto& colour : spec.laterFrames) {
    std::vector<std::uint16_t> rgba;
    for (std::size_t i = 0; i < std::size_t{spec.width} * spec.height; ++i) {
      rgba.insert(rgba.end(), colour.begin(), colour.end());
    }
    const auto frame = AvifFrame(spec, rgba);
    if (!frame || avifEncoderAddImage(encoder.get(), frame.get(), 1, AVIF_ADD_IMAGE_FLAG_NONE) !=
                      AVIF_RESULT_OK) {
      return {};
    }
  }
  avifRWData output = AVIF_DATA_EMPTY;
  if (avifEncoderFinish(encoder.get(), &output) != AVIF_RESULT_OK) return {};
  Bytes out(output.data, output.data + output.size);
  avifRWDataFree(&output);
  return out;
}

// Big-endian, as box fields are: 00 00 01 2C reads as 300. Zero bytes give 0, which CutHevcSlice
// relies on for iloc fields of size 0. The range is not checked, so the caller must keep it inside
// `b`.
std::uint64_t ReadBig(const Bytes& b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + i];
  return v;
}

// Overwrites in place, filling from the last byte back: 300 in two bytes is 01 2C. High bits that
// do not fit are dropped.
void WriteBig(Bytes& b, std::size_t at, int bytes, std::uint64_t v) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) b[at + i] = static_cast<std::uint8_t>(v);
}

void Put(Bytes& b, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The size field counts its own 8-byte header, so a body of 5 bytes gives 13. `type` must have
// four characters.
Bytes BoxOf(const char* type, const Bytes& body) {
  Bytes b;
  Put(b, 8 + body.size(), 4);
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Version and flags share one 32-bit field, the version in its top byte: version 2 with flags 1 is
// 02 00 00 01.
Bytes FullBoxOf(const char* type, int version, std::uint32_t flags, const Bytes& body) {
  Bytes b;
  Put(b, static_cast<std::uint32_t>(version) << 24 | flags, 4);
  b.insert(b.end(), body.begin(), body.end());
  return BoxOf(type, b);
}

// Property bodies without their box header. That of ispe still begins with its version and flags,
// which is why MakeHeicGrid wraps it with BoxOf and not FullBoxOf.
struct Tile {
  Bytes hvcC, ispe, data;
};

// The one HEVC picture of a HEIC libheif wrote (a grid of one tile, or a picture by itself).
std::optional<Tile> TileOf(const Bytes& heic) {
  TempDir dir;
  gdiplus::SourceFile file;
  if (gdiplus::SourceFile::Open(dir.Write("tile.heic", heic), file) != Ok) return std::nullopt;
  const std::optional<gdiplus::HeifItems> items = gdiplus::ReadHeifItems(file);
  if (!items) return std::nullopt;
  for (const auto& [id, item] : items->items) {
    // Passes over a grid item or metadata. The first coded picture decides: if it lacks a property
    // or its data, the result is nullopt and no later item is tried.
    if (!gdiplus::IsType(item.type, "hvc1")) continue;
    const gdiplus::HeifProperty* hvcC = items->PropertyOf(id, "hvcC");
    const gdiplus::HeifProperty* ispe = items->PropertyOf(id, "ispe");
    const auto data = items->Data(file, id, 1u << 30);
    if (hvcC == nullptr || ispe == nullptr || !data) return std::nullopt;
    return Tile{hvcC->body, ispe->body, *data};
  }
  return std::nullopt;
}

}  // namespace

// Item 1 is the grid and the primary item; tiles are numbered from 2. spec.cells gives an index
// into spec.tiles for each grid position, so one tile can fill several cells.
Bytes MakeHeicGrid(const HeicGridSpec& spec) {
  std::vector<Tile> tiles;
  for (const Bytes& file : spec.tiles) {
    const std::optional<Tile> tile = TileOf(file);
    if (!tile) return {};
    tiles.push_back(*tile);
  }
  const std::uint16_t gridId = 1;
  auto tileId = [](std::size_t i) { return static_cast<std::uint16_t>(2 + i); };
  // Properties, numbered from 1: each tile's hvcC (essential) and ispe, the grid's ispe, irot.
  Bytes ipco, ipma;
  // One entry per item: its id, the number of properties, then their indices. With ipma's flags 0
  // an index takes one byte whose top bit means essential, so indices must not exceed 127.
  Put(ipma, 1 + tiles.size(), 4);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const Bytes hvcC = BoxOf("hvcC", tiles[i].hvcC);
    ipco.insert(ipco.end(), hvcC.begin(), hvcC.end());
    const Bytes ispe = BoxOf("ispe", tiles[i].ispe);
    ipco.insert(ipco.end(), ispe.begin(), ispe.end());
    Put(ipma, tileId(i), 2);
    Put(ipma, 2, 1);
    // Two properties per tile: the second tile (i = 1) has hvcC as number 3, written 0x83, and
    // ispe as number 4.
    Put(ipma, 0x80 | (2 * i + 1), 1);
    Put(ipma, 2 * i + 2, 1);
  }
  Bytes gridIspe;
  Put(gridIspe, spec.width, 4);
  Put(gridIspe, spec.height, 4);
  const Bytes gridIspeBox = FullBoxOf("ispe", 0, 0, gridIspe);
  ipco.insert(ipco.end(), gridIspeBox.begin(), gridIspeBox.end());
  // Follows all the tiles' properties: with 2 tiles the grid's ispe is number 5 and irot, if
  // written, number 6. The order of insertion into ipco has to match.
  const std::size_t gridIspeIndex = 2 * tiles.size() + 1;
  Put(ipma, gridId, 2);
  Put(ipma, spec.rotation >= 0 ? 2 : 1, 1);
  Put(ipma, gridIspeIndex, 1);
  // A negative rotation leaves irot out; 0 writes one that turns nothing, which is a different
  // file.
  if (spec.rotation >= 0) {
    const Bytes irot = BoxOf("irot", {static_cast<std::uint8_t>(spec.rotation & 3)});
    ipco.insert(ipco.end(), irot.begin(), irot.end());
    Put(ipma, 0x80 | (gridIspeIndex + 1), 1);
  }
  Bytes iprp = BoxOf("ipco", ipco);
  const Bytes ipmaBox = FullBoxOf("ipma", 0, 0, ipma);
  iprp.insert(iprp.end(), ipmaBox.begin(), ipmaBox.end());
  iprp = BoxOf("iprp", iprp);

  Bytes infes;
  // Version 2 entry: id, protection index 0, type, and a lone zero byte as the empty name.
  auto infe = [&](std::uint16_t id, const char* type, std::uint32_t flags) {
    Bytes body;
    Put(body, id, 2);
    Put(body, 0, 2);
    body.insert(body.end(), type, type + 4);
    body.push_back(0);
    const Bytes box = FullBoxOf("infe", 2, flags, body);
    infes.insert(infes.end(), box.begin(), box.end());
  };
  infe(gridId, "grid", 0);
  for (std::size_t i = 0; i < tiles.size(); ++i) infe(tileId(i), "hvc1", 1);  // hidden
  Bytes iinfBody;
  Put(iinfBody, 1 + tiles.size(), 2);
  iinfBody.insert(iinfBody.end(), infes.begin(), infes.end());
  const Bytes iinf = FullBoxOf("iinf", 0, 0, iinfBody);

  // The grid refers to its tiles in row order, and repeated ids are allowed. A reader expects rows
  // * columns of them.
  Bytes dimg;
  Put(dimg, gridId, 2);
  Put(dimg, spec.cells.size(), 2);
  for (const int cell : spec.cells) Put(dimg, tileId(static_cast<std::size_t>(cell)), 2);
  const Bytes iref = FullBoxOf("iref", 0, 0, BoxOf("dimg", dimg));

  // Version 0, then flag 1 for 32-bit output sizes, then rows and columns each less one: 2 rows of
  // 3 are stored as 1 and 2.
  Bytes descriptor = {0, 1, static_cast<std::uint8_t>(spec.rows - 1),
                      static_cast<std::uint8_t>(spec.columns - 1)};
  Put(descriptor, spec.width, 4);
  Put(descriptor, spec.height, 4);
  Bytes hdlrBody(4, 0);
  hdlrBody.insert(hdlrBody.end(), {'p', 'i', 'c', 't'});
  // 12 reserved bytes and the terminator of an empty name.
  hdlrBody.resize(hdlrBody.size() + 13, 0);
  const Bytes hdlr = FullBoxOf("hdlr", 0, 0, hdlrBody);
  Bytes pitmBody;
  Put(pitmBody, gridId, 2);
  const Bytes pitm = FullBoxOf("pitm", 0, 0, pitmBody);
  const Bytes idat = BoxOf("idat", descriptor);
  const Bytes ftyp =
      BoxOf("ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'});

  // iloc version 1, 4-byte offsets and lengths: the descriptor in idat, the tiles in mdat.
  auto head = [&](std::uint64_t mdatData) {
    // The second byte is 0: neither base offsets nor extent indices, so the entries below carry
    // none. Each has an id, construction method, data reference 0 (this file), an extent count of
    // 1, then offset and length.
    Bytes iloc = {0x44, 0x00};
    Put(iloc, 1 + tiles.size(), 2);
    Put(iloc, gridId, 2);
    Put(iloc, 1, 2);  // construction method 1: idat
    Put(iloc, 0, 2);
    Put(iloc, 1, 2);
    Put(iloc, 0, 4);
    Put(iloc, descriptor.size(), 4);
    // Tiles lie in mdat back to back in this order: if the first starts at 500 and has 300 bytes,
    // the second starts at 800. The loop that fills mdat must keep the same order.
    std::uint64_t at = mdatData;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      Put(iloc, tileId(i), 2);
      Put(iloc, 0, 2);
      Put(iloc, 0, 2);
      Put(iloc, 1, 2);
      Put(iloc, at, 4);
      Put(iloc, tiles[i].data.size(), 4);
      at += tiles[i].data.size();
    }
    Bytes meta;
    for (const Bytes* part : {&hdlr, &pitm}) meta.insert(meta.end(), part->begin(), part->end());
    const Bytes ilocBox = FullBoxOf("iloc", 1, 0, iloc);
    // iprp is not const, so without the cast the list would mix two pointer types and not compile.
    for (const Bytes* part : {&ilocBox, &iinf, &iref, static_cast<const Bytes*>(&iprp), &idat}) {
      meta.insert(meta.end(), part->begin(), part->end());
    }
    Bytes out = ftyp;
    const Bytes metaBox = FullBoxOf("meta", 0, 0, meta);
    out.insert(out.end(), metaBox.begin(), metaBox.end());
    return out;
  };
  // The offsets depend on the head's size, but as they are fixed 4-byte fields the size does not
  // depend on them. The first call only measures; the second adds 8 for mdat's header, so a head
  // of 700 bytes puts the first tile at 708.
  const std::size_t headSize = head(0).size();
  Bytes out = head(headSize + 8);
  Bytes mdat;
  for (const Tile& tile : tiles) mdat.insert(mdat.end(), tile.data.begin(), tile.data.end());
  const Bytes mdatBox = BoxOf("mdat", mdat);
  out.insert(out.end(), mdatBox.begin(), mdatBox.end());
  return out;
}

// Makes the primary picture's first NAL unit end early by lowering its stated length, with `keep`
// the fraction from 0 to 1 that remains. No byte is removed, so every other offset in the file
// still holds. Empty if no iloc of version 0 or 1 lists item 1 with an extent.
Bytes CutHevcSlice(const Bytes& heic, double keep) {
  const std::string text(heic.begin(), heic.end());
  const std::size_t type = text.find("iloc");
  if (type == std::string::npos || type < 4) return {};
  Bytes out = heic;
  // iloc, version 0 or 1: field sizes, then per item its id, construction method (v1), data
  // reference, base offset and extents.
  const std::size_t box = type - 4;
  const int version = heic[box + 8];
  if (version > 1) return {};
  // Skips size, type, and version with flags, 4 bytes each.
  std::size_t at = box + 12;
  const int offsetSize = heic[at] >> 4, lengthSize = heic[at] & 15;
  // In version 0 the low half of this byte is reserved, so it must not be taken as an index size.
  const int baseSize = heic[at + 1] >> 4, indexSize = version == 1 ? heic[at + 1] & 15 : 0;
  at += 2;
  const auto items = ReadBig(heic, at, 2);
  at += 2;
  for (std::uint64_t i = 0; i < items; ++i) {
    const auto id = ReadBig(heic, at, 2);
    // Version 1 has id, construction method and data reference, 2 bytes each; version 0 lacks the
    // construction method.
    at += version == 1 ? 6 : 4;
    const auto base = ReadBig(heic, at, baseSize);
    at += baseSize;
    const auto extents = ReadBig(heic, at, 2);
    at += 2;
    for (std::uint64_t e = 0; e < extents; ++e) {
      at += indexSize;
      const auto offset = base + ReadBig(heic, at, offsetSize);
      at += offsetSize;
      const std::size_t lengthAt = at;
      const auto length = ReadBig(heic, at, lengthSize);
      at += lengthSize;
      // Only the first extent holds the NAL length at its start. Other items are still walked,
      // since their size decides where the next one begins.
      if (id != 1 || e != 0) continue;  // libheif numbers the primary image 1
      if (offset + 4 > heic.size()) return {};
      const auto nal = ReadBig(heic, offset, 4);
      // Both lengths shrink by the same amount so that they still agree: a NAL of 1000 in an
      // extent of 1004 with keep 0.25 becomes 250 in an extent of 254.
      const auto kept = static_cast<std::uint64_t>(static_cast<double>(nal) * keep);
      WriteBig(out, offset, 4, kept);
      WriteBig(out, lengthAt, lengthSize, length - (nal - kept));
      return out;
    }
  }
  return {};
}

// Exchanges the first two boxes inside the top-level meta box. Everything else keeps its place and
// meta its size, so file offsets in iloc remain right.
Bytes SwapFirstMetaBoxes(const Bytes& file) {
  std::size_t at = 0;
  while (at + 8 <= file.size()) {
    const auto size = ReadBig(file, at, 4);
    // Sizes 0 and 1, which stand for "to the end" and a 64-bit size, also end the walk here with
    // an empty result.
    if (size < 8 || at + size > file.size()) return {};
    if (std::memcmp(file.data() + at + 4, "meta", 4) == 0) {
      const std::size_t first = at + 12;  // after meta's version and flags
      const auto firstSize = ReadBig(file, first, 4);
      const std::size_t second = first + firstSize;
      const auto secondSize = ReadBig(file, second, 4);
      // The second box must end inside meta, or bytes from outside it would be moved in.
      if (second + secondSize > at + size) return {};
      Bytes out(file.begin(), file.begin() + first);
      out.insert(out.end(), file.begin() + second, file.begin() + second + secondSize);
      out.insert(out.end(), file.begin() + first, file.begin() + second);
      out.insert(out.end(), file.begin() + second + secondSize, file.end());
      return out;
    }
    at += size;
  }
  return {};
}

// Grid, rotation, mirror, crop and later frames are read only on the AVIF side; a HEVC spec that
// sets them gets a plain picture.
Bytes MakeHeif(const HeifSpec& spec) {
  return spec.codec == HeifCodec::kHevc ? MakeHeic(spec) : MakeAvif(spec);
}

}  // namespace decode_test
