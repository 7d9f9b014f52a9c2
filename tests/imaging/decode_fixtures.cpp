/*
 * Builds small image files from plain descriptions: the caller fills in a struct and gets encoded
 * bytes back, or for TIFF a file at a path. PNG, JPEG, GIF and TIFF pass through their codec
 * library, which gets the header fields and tables first and the samples after them, while BMP is
 * put together byte by byte. The JPEG and GIF encoders write through callbacks that append to a
 * vector local to the builder, so they are closed before that vector is returned. Samples are read
 * by pointer from the stated sizes, so a description must hold as many as its width and height
 * promise.
 */
#include "tests/imaging/decode_fixtures.h"

#include <gif_lib.h>
#include <spng.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
// clang-format off
#include <cstddef>  // jpeglib.h needs size_t and FILE declared before it
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace decode_test {

// The order of the calls matters: libspng checks PLTE and tRNS against the IHDR already set, and
// palette transparency needs the palette first. A failed step is reported as a test failure, yet
// the function runs on to free the context.
Bytes MakePng(const PngSpec& spec) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = spec.width;
  ihdr.height = spec.height;
  ihdr.bit_depth = spec.bitDepth;
  ihdr.color_type = spec.colorType;
  ihdr.interlace_method = spec.interlaced ? 1 : 0;
  EXPECT_EQ(spng_set_ihdr(ctx, &ihdr), 0);
  if (!spec.palette.empty()) {
    spng_plte plte{};
    plte.n_entries = static_cast<std::uint32_t>(spec.palette.size());
    // PLTE stores three bytes per colour, so the 255 put into the alpha field never reaches the
    // file; transparency goes through tRNS below. The entries array has room for 256 colours.
    for (std::size_t i = 0; i < spec.palette.size(); ++i) {
      plte.entries[i] = {static_cast<std::uint8_t>(spec.palette[i].r),
                         static_cast<std::uint8_t>(spec.palette[i].g),
                         static_cast<std::uint8_t>(spec.palette[i].b), 255};
    }
    EXPECT_EQ(spng_set_plte(ctx, &plte), 0);
  }
  // One struct serves three kinds of transparency, and libspng writes the fields that suit the
  // colour type. A key of {7, 8, 9} makes grey 7 transparent in a grey image and (7, 8, 9) in an
  // RGB one.
  if (!spec.paletteAlpha.empty() || spec.colorKey) {
    spng_trns trns{};
    trns.n_type3_entries = static_cast<std::uint32_t>(spec.paletteAlpha.size());
    std::copy(spec.paletteAlpha.begin(), spec.paletteAlpha.end(), trns.type3_alpha);
    if (spec.colorKey) {
      trns.gray = (*spec.colorKey)[0];
      trns.red = (*spec.colorKey)[0];
      trns.green = (*spec.colorKey)[1];
      trns.blue = (*spec.colorKey)[2];
    }
    EXPECT_EQ(spng_set_trns(ctx, &trns), 0);
  }
  if (spec.phys) {
    spng_phys phys{spec.phys->x, spec.phys->y, spec.phys->unit};
    EXPECT_EQ(spng_set_phys(ctx, &phys), 0);
  }
  if (!spec.exif.empty()) {
    // PNG holds the bare TIFF structure, so the block must start with its II or MM mark and not
    // with JPEG's Exif prefix. The cast is needed because the struct has a non-const pointer.
    spng_exif exif{spec.exif.size(),
                   reinterpret_cast<char*>(const_cast<std::uint8_t*>(spec.exif.data()))};
    EXPECT_EQ(spng_set_exif(ctx, &exif), 0);
  }
  // SPNG_FMT_PNG means the samples already have the colour type and depth of the IHDR. Finalizing
  // writes the closing IEND chunk.
  int err = spng_encode_image(ctx, spec.samples.data(), spec.samples.size(), SPNG_FMT_PNG,
                              SPNG_ENCODE_FINALIZE);
  EXPECT_EQ(err, 0) << spng_strerror(err);
  std::size_t length = 0;
  // Fetching the buffer hands its ownership to the caller, hence the free below. On failure it is
  // null and the result stays empty.
  void* buffer = spng_get_png_buffer(ctx, &length, &err);
  Bytes out;
  if (buffer != nullptr) {
    out.assign(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    std::free(buffer);
  }
  spng_ctx_free(ctx);
  return out;
}

namespace {

// The manager must stay the first member: libjpeg knows just its address, and the callbacks cast
// that back to the whole sink.
struct JpegSink {
  jpeg_destination_mgr manager;
  Bytes* out;
  JOCTET buffer[4096];
};

void SinkInit(j_compress_ptr cinfo) {
  auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
  sink->manager.next_output_byte = sink->buffer;
  sink->manager.free_in_buffer = sizeof sink->buffer;
}
// libjpeg calls this when the buffer is full and expects the whole of it to be taken, whatever
// free_in_buffer says at that moment. Returning TRUE tells it to carry on rather than suspend.
boolean SinkEmpty(j_compress_ptr cinfo) {
  auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
  sink->out->insert(sink->out->end(), sink->buffer, sink->buffer + sizeof sink->buffer);
  SinkInit(cinfo);
  return TRUE;
}
// Saves the partly filled last buffer: with 4000 bytes still free, the first 96 are appended.
void SinkTerm(j_compress_ptr cinfo) {
  auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
  sink->out->insert(sink->out->end(), sink->buffer,
                    sink->buffer + (sizeof sink->buffer - sink->manager.free_in_buffer));
}

}  // namespace

Bytes MakeJpeg(const JpegSpec& spec) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The standard handler ends the process on a fatal error, so no error code comes back from the
  // calls below.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  Bytes out;
  JpegSink sink{};
  sink.out = &out;
  sink.manager.init_destination = SinkInit;
  sink.manager.empty_output_buffer = SinkEmpty;
  sink.manager.term_destination = SinkTerm;
  cinfo.dest = &sink.manager;

  cinfo.image_width = spec.width;
  cinfo.image_height = spec.height;
  // Sets what the caller's pixels are, not what the file stores: kYCbCr and kRgb both start from
  // RGB, and kCmyk and kYcck both from CMYK.
  switch (spec.kind) {
    case JpegKind::kGrey:
      cinfo.input_components = 1;
      cinfo.in_color_space = JCS_GRAYSCALE;
      break;
    case JpegKind::kYCbCr:
    case JpegKind::kRgb:
      cinfo.input_components = 3;
      cinfo.in_color_space = JCS_RGB;
      break;
    case JpegKind::kCmyk:
    case JpegKind::kYcck:
      cinfo.input_components = 4;
      cinfo.in_color_space = JCS_CMYK;
      break;
  }
  // Derives the stored colour space from the input one, RGB becoming YCbCr, and resets the other
  // parameters. It must therefore follow the switch and precede every setting below.
  jpeg_set_defaults(&cinfo);
  if (spec.kind == JpegKind::kRgb) jpeg_set_colorspace(&cinfo, JCS_RGB);
  if (spec.kind == JpegKind::kCmyk) jpeg_set_colorspace(&cinfo, JCS_CMYK);
  if (spec.kind == JpegKind::kYcck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
  jpeg_set_quality(&cinfo, spec.quality, TRUE);
  // Has to follow the colour space calls, which reset the sampling factors. With 2 x 2 here and
  // chroma at 1 x 1, a 16 x 16 image stores 8 x 8 chroma samples.
  cinfo.comp_info[0].h_samp_factor = spec.lumaH;
  cinfo.comp_info[0].v_samp_factor = spec.lumaV;
  if (spec.progressive) jpeg_simple_progression(&cinfo);
  // Counted in MCU rows, not pixel rows: at 2 x 2 sampling one is 16 pixels high. Zero writes no
  // restart markers.
  cinfo.restart_in_rows = static_cast<int>(spec.restartRows);
  // libjpeg writes JFIF only for grey and YCbCr, as JFIF implies them; we may only take it away.
  if (!spec.jfif) cinfo.write_JFIF_header = FALSE;
  cinfo.density_unit = spec.densityUnit;
  cinfo.X_density = spec.xDensity;
  cinfo.Y_density = spec.yDensity;
  jpeg_start_compress(&cinfo, TRUE);
  // Extra markers are allowed only between the start of compression and the first scanline.
  if (!spec.app1.empty()) {
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, spec.app1.data(),
                      static_cast<unsigned>(spec.app1.size()));
  }
  const std::size_t stride = std::size_t{spec.width} * cinfo.input_components;
  // The library advances next_scanline itself, so it serves as both loop counter and row index.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(spec.pixels.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Runs SinkTerm, without which the tail of the file would be missing.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return out;
}

namespace {

// giflib takes any count other than the requested length as a write error.
int GifSink(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// GIF colour tables have a power of two entries, so 5 colours become 8, the last three black, and
// a single colour becomes 2. No colours gives null, meaning no table. The map holds its own copy,
// as the local entries end here; the caller frees it.
ColorMapObject* MakeColorMap(const std::vector<Rgb>& colors) {
  if (colors.empty()) return nullptr;
  int size = 2;
  while (size < static_cast<int>(colors.size())) size *= 2;
  std::vector<GifColorType> entries(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < colors.size(); ++i) {
    entries[i] = {static_cast<GifByteType>(colors[i].r), static_cast<GifByteType>(colors[i].g),
                  static_cast<GifByteType>(colors[i].b)};
  }
  return GifMakeMapObject(size, entries.data());
}

}  // namespace

Bytes MakeGif(const GifSpec& spec) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifSink, &error);
  // Selects GIF89a, the version that defines the graphics control extension used for transparency.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MakeColorMap(spec.globalColors);
  EGifPutScreenDesc(gif, spec.screenWidth, spec.screenHeight, 8, 0, global);
  for (const GifFrame& frame : spec.frames) {
    // Index 0 is a valid transparent colour, so only negative values mean none. The extension
    // applies to the image that follows and must be written before its descriptor.
    if (frame.transparent >= 0) {
      GraphicsControlBlock control{};
      control.DisposalMode = DISPOSAL_UNSPECIFIED;
      control.TransparentColor = frame.transparent;
      GifByteType extension[4] = {};
      EGifGCBToExtension(&control, extension);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    }
    ColorMapObject* local = MakeColorMap(frame.localColors);
    EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlace, local);
    auto putRow = [&](int y) {
      EGifPutLine(gif,
                  const_cast<GifPixelType*>(frame.indices.data() +
                                            static_cast<std::size_t>(y) * frame.width),
                  frame.width);
    };
    // giflib sets the interlace flag but leaves the row order to the caller. For 10 rows the
    // passes send 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    if (frame.interlace) {
      const int start[] = {0, 4, 2, 1};
      const int step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < frame.height; y += step[pass]) putRow(y);
      }
    } else {
      for (int y = 0; y < frame.height; ++y) putRow(y);
    }
    GifFreeMapObject(local);
  }
  // Writes the trailer and frees the handle. The global map is still ours to free, since giflib
  // works on a copy.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  return out;
}

void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  // A fatal assertion leaves this function alone, which is why it returns void; the caller keeps
  // running.
  ASSERT_NE(tif, nullptr);
  for (const TiffPage& page : pages) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, page.samplesPerPixel);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, page.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, page.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, page.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (page.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    if (page.extraSample != 0) {
      // The tag takes a count and a pointer. samplesPerPixel must already include this sample, as
      // in 4 for RGB with alpha.
      std::uint16_t extra = page.extraSample;
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (page.orientation != 0) TIFFSetField(tif, TIFFTAG_ORIENTATION, page.orientation);
    if (page.resolution) {
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, page.resolution->x);
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, page.resolution->y);
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, page.resolution->unit);
    }
    if (!page.colormap.empty()) {
      // The map lists all reds, then all greens, then all blues: with 768 entries n is 256, so
      // green starts at 256 and blue at 512.
      const std::size_t n = page.colormap.size() / 3;
      TIFFSetField(tif, TIFFTAG_COLORMAP, page.colormap.data(), page.colormap.data() + n,
                   page.colormap.data() + 2 * n);
    }
    // Rows are rounded up to whole bytes: 5 pixels of 4 bits take (20 + 7) / 8 = 3.
    const std::size_t rowBytes =
        (std::size_t{page.width} * page.samplesPerPixel * page.bitsPerSample + 7) / 8;
    if (page.tileWidth != 0 && page.tileHeight != 0) {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, page.tileWidth);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, page.tileHeight);
      // Tiles are filled pixel by pixel, so a tiled page needs pixels of whole bytes, such as 3
      // for 8-bit RGB.
      const std::size_t pixelBytes = std::size_t{page.samplesPerPixel} * page.bitsPerSample / 8;
      Bytes tile(static_cast<std::size_t>(TIFFTileSize(tif)));
      for (std::uint32_t ty = 0; ty < page.height; ty += page.tileHeight) {
        for (std::uint32_t tx = 0; tx < page.width; tx += page.tileWidth) {
          // Edge tiles are stored at full size, so without clearing they would carry pixels of the
          // tile before. A page 97 wide with 16-pixel tiles has one real column in its seventh
          // tile.
          std::fill(tile.begin(), tile.end(), 0);
          for (std::uint32_t y = 0; y < page.tileHeight && ty + y < page.height; ++y) {
            for (std::uint32_t x = 0; x < page.tileWidth && tx + x < page.width; ++x) {
              std::memcpy(tile.data() + (std::size_t{y} * page.tileWidth + x) * pixelBytes,
                          page.samples.data() + (ty + y) * rowBytes + (tx + x) * pixelBytes,
                          pixelBytes);
            }
          }
          TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
        }
      }
    } else {
      // The default strip size depends on the width, depth and sample count, so those tags are set
      // first.
      TIFFSetField(
          tif, TIFFTAG_ROWSPERSTRIP,
          page.rowsPerStrip != 0 ? page.rowsPerStrip : TIFFDefaultStripSize(tif, page.height));
      for (std::uint32_t y = 0; y < page.height; ++y) {
        TIFFWriteScanline(tif, const_cast<std::uint8_t*>(page.samples.data() + y * rowBytes), y, 0);
      }
    }
    // Closes this page and starts an empty directory, so tags of one page do not carry over to the
    // next.
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
}

namespace {

// Little-endian whatever the host: 0x1234 is stored as 34 12, and higher bits are dropped.
void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

Bytes MakeBmp(const BmpSpec& spec) {
  Bytes info;
  // The 12-byte header has 16-bit sizes and ends after the bit count, with no field for
  // compression, resolution or colours used.
  if (spec.headerBytes == 12) {
    Put32(info, 12);
    Put16(info, static_cast<std::uint32_t>(spec.width));
    Put16(info, static_cast<std::uint32_t>(spec.height));
    Put16(info, 1);
    Put16(info, spec.bitCount);
  } else {
    Put32(info, spec.headerBytes);
    Put32(info, static_cast<std::uint32_t>(spec.width));
    Put32(info, static_cast<std::uint32_t>(spec.height));
    Put16(info, 1);
    Put16(info, spec.bitCount);
    Put32(info, spec.compression);
    Put32(info, static_cast<std::uint32_t>(spec.pixels.size()));
    Put32(info, static_cast<std::uint32_t>(spec.ppmX));
    Put32(info, static_cast<std::uint32_t>(spec.ppmY));
    Put32(info, spec.colorsUsed);
    Put32(info, 0);
    // Masks follow the first 40 bytes: three fill up to 52, and the fourth, for alpha, fills up to
    // 56.
    if (spec.headerBytes >= 52) {
      for (std::size_t i = 0; i < (spec.headerBytes >= 56 ? 4u : 3u); ++i) {
        Put32(info, spec.masks[i]);
      }
    }
    info.resize(spec.headerBytes, 0);  // colour space fields and the rest: zero
  }
  Bytes tables;
  const bool bitfields = spec.compression == 3 || spec.compression == 6;
  // A 40-byte header has no room for masks, so they come after it and before the palette.
  if (spec.headerBytes == 40 && bitfields) {
    for (std::size_t i = 0; i < (spec.compression == 6 ? 4u : 3u); ++i) {
      Put32(tables, spec.masks[i]);
    }
  }
  // Entries are stored blue first, with a fourth byte except after the 12-byte header.
  for (const Rgb& c : spec.palette) {
    tables.push_back(static_cast<std::uint8_t>(c.b));
    tables.push_back(static_cast<std::uint8_t>(c.g));
    tables.push_back(static_cast<std::uint8_t>(c.r));
    if (spec.headerBytes != 12) tables.push_back(0);
  }
  // A plain 24-bit file with the 40-byte header starts its pixels at 14 + 40 = 54. A given
  // pixelOffset is written as it stands, even if it points elsewhere.
  const std::uint32_t offset =
      spec.pixelOffset.value_or(static_cast<std::uint32_t>(14 + info.size() + tables.size()));
  Bytes file = {'B', 'M'};
  Put32(file, static_cast<std::uint32_t>(14 + info.size() + tables.size() + spec.pixels.size()));
  Put32(file, 0);
  Put32(file, offset);
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), tables.begin(), tables.end());
  while (file.size() < offset && spec.pixelOffset) file.push_back(0);
  // A larger pixelOffset has been filled up with zeros by now; a smaller one adds no gap and moves
  // nothing.
  file.insert(file.end(), spec.pixels.begin(), spec.pixels.end());
  return file;
}

}  // namespace decode_test
