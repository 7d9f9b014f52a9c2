// PNG decode with libspng (zlib inflate) against a path that walks the chunks itself, checks
// their CRCs, inflates IDAT with ISA-L (zlib wrapper, Adler-32 checked) and unfilters rows,
// both row by row into one row buffer; the same path on zlib's inflate separates ISA-L's part
// from the unfiltering's. Median of RUNS runs each, one thread; every row compared.
//   png_inflate_compare FILE.png...
#include <isa-l/igzip_lib.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Decodes each PNG named on the command line through SpngRows and through WalkRows, then prints a
// line of timings for it and, at the end, totals. main first runs the decoders once untimed to
// collect a RowCheck from each, then times the variants with MedianMs, each run starting from
// fresh decoder state. WalkRows takes its inflater as a template parameter; both inflaters offer
// the same Run, which advances the caller's input and output positions, so one loop serves both
// libraries. Files that libspng fails on, or that are interlaced, get a message instead of
// timings.
constexpr int kRuns = 5;

std::vector<std::uint8_t> ReadFile(const char* path) {
  // A file that can't be opened gives an empty vector, which WalkRows turns away by its size
  // check.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Be32(const std::uint8_t* p) {
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
  // fit a signed int. Bytes 00 00 01 2C give 300.
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct Header {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  // Bytes in one unfiltered row, without the filter byte. Samples under 8 bits are packed, so the
  // bit count rounds up: 10 pixels of 1-bit grey are (10 + 7) / 8 = 2 bytes.
  std::size_t RowBytes() const {
    const int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : 4;
    return (std::size_t{width} * channels * depth + 7) / 8;
  }
  // The distance from a byte to its left neighbour in the filters. Pixels smaller than a byte use
  // 1: a 4-bit palette gives 4 / 8 = 0, raised to 1, while 16-bit RGBA gives 8.
  int Bpp() const {
    const int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : 4;
    return std::max(1, channels * depth / 8);
  }
};

// Every decoded row goes through this: a CRC of all rows, to compare paths.
struct RowCheck {
  std::uint32_t crc = 0;
  std::uint32_t rows = 0;
  void Add(const std::uint8_t* row, std::size_t bytes) {
    // Carrying the CRC on from row to row gives the CRC of all the rows joined, so their order
    // counts too.
    crc = crc32(crc, row, static_cast<uInt>(bytes));
    ++rows;
  }
};

bool SpngRows(const std::vector<std::uint8_t>& file, RowCheck& check, Header& header) {
  spng_ctx* ctx = spng_ctx_new(0);
  // A bad CRC in a critical chunk fails the decode, while an ancillary chunk with one is dropped.
  // WalkRows is stricter and fails on either.
  spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
  spng_set_png_buffer(ctx, file.data(), file.size());
  spng_ihdr ihdr{};
  bool ok = spng_get_ihdr(ctx, &ihdr) == 0;
  header = {ihdr.width, ihdr.height, ihdr.bit_depth, ihdr.color_type, ihdr.interlace_method};
  std::vector<std::uint8_t> row(header.RowBytes());
  // Progressive mode with no output buffer only prepares the decode; the rows come from
  // spng_decode_row below.
  ok = ok && spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE) == 0;
  int err = 0;
  while (ok && (err = spng_decode_row(ctx, row.data(), row.size())) == 0) {
    check.Add(row.data(), row.size());
  }
  // libspng returns SPNG_EOI together with the last row, not after it, so the loop leaves that row
  // uncounted and it is added here.
  if (ok && err == SPNG_EOI) check.Add(row.data(), row.size());
  spng_ctx_free(ctx);
  return ok && err == SPNG_EOI;
}

std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  // Picks the neighbour nearest to a + b - c; ties go to a, then b, and the order matters because
  // the encoder used the same one. With a = 10, b = 20, c = 12 the estimate is 18, the distances
  // are 8, 2 and 6, and b wins.
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// PNG's five filters, undone in place; `prior` is the previous row unfiltered (zeros first).
bool Unfilter(int type, std::uint8_t* row, const std::uint8_t* prior, std::size_t bytes, int bpp) {
  switch (type) {
    case 0:
      return true;
    case 1:
      // The first pixel has no left neighbour, which counts as zero, so its bytes stay as they
      // are. Sums wrap at 256 as the format requires: 200 + 100 gives 44.
      for (std::size_t i = bpp; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
      return true;
    case 3:
      for (std::size_t i = 0; i < static_cast<std::size_t>(bpp); ++i) {
        row[i] = static_cast<std::uint8_t>(row[i] + (prior[i] >> 1));
      }
      for (std::size_t i = bpp; i < bytes; ++i) {
        // The two neighbours are added as int, so the average keeps its ninth bit: 255 and 255
        // average to 255.
        row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - bpp] + prior[i]) >> 1));
      }
      return true;
    case 4:
      for (std::size_t i = 0; i < static_cast<std::size_t>(bpp); ++i) {
        // With left and upper left both zero, Paeth always yields the byte above, so it is added
        // directly.
        row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
      }
      for (std::size_t i = bpp; i < bytes; ++i) {
        row[i] = static_cast<std::uint8_t>(row[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
      }
      return true;
  }
  return false;
}

// The inflater the chunk walk feeds: ISA-L or zlib, streaming, into a window of rows.
struct IsalInflater {
  inflate_state state{};
  IsalInflater() {
    isal_inflate_init(&state);
    // Set after isal_inflate_init, which resets the flag to raw deflate.
    state.crc_flag = ISAL_ZLIB;
  }
  // 1 finished, 0 more wanted, -1 error
  int Run(const std::uint8_t*& in, std::uint32_t& inLeft, std::uint8_t*& out,
          std::uint32_t& outLeft) {
    state.next_in = const_cast<std::uint8_t*>(in);
    state.avail_in = inLeft;
    state.next_out = out;
    state.avail_out = outLeft;
    // The state lives on between calls, because the IDAT chunks together hold one zlib stream that
    // may be cut at any byte.
    const int err = isal_inflate(&state);
    in = state.next_in;
    inLeft = state.avail_in;
    out = state.next_out;
    outLeft = state.avail_out;
    if (err != ISAL_DECOMP_OK) return -1;
    // ISAL_DECOMP_OK also comes back when input or output space runs out, so only the block state
    // tells the end of the stream.
    return state.block_state == ISAL_BLOCK_FINISH ? 1 : 0;
  }
};

struct ZlibInflater {
  z_stream stream{};
  // The zero-filled stream makes zlib use its default allocator and start with no input.
  ZlibInflater() { inflateInit(&stream); }
  ~ZlibInflater() { inflateEnd(&stream); }
  int Run(const std::uint8_t*& in, std::uint32_t& inLeft, std::uint8_t*& out,
          std::uint32_t& outLeft) {
    stream.next_in = const_cast<std::uint8_t*>(in);
    stream.avail_in = inLeft;
    stream.next_out = out;
    stream.avail_out = outLeft;
    const int err = inflate(&stream, Z_NO_FLUSH);
    in = stream.next_in;
    inLeft = stream.avail_in;
    out = stream.next_out;
    outLeft = stream.avail_out;
    if (err == Z_STREAM_END) return 1;
    // Z_BUF_ERROR only means that no progress was possible with the space or input given; the
    // stream can go on.
    return err == Z_OK || err == Z_BUF_ERROR ? 0 : -1;
  }
};

// Walks the chunks (CRC checked), inflates IDAT into a window of about 256 KiB of filtered
// rows, unfilters each into `row`. Non-interlaced only. `unfilter` false: inflate only.
template <typename Inflater>
bool WalkRows(const std::vector<std::uint8_t>& file, RowCheck& check, bool unfilter) {
  // The signature is 8 bytes and the IHDR chunk 25: length, type, 13 bytes of data and CRC.
  if (file.size() < 8 + 25) return false;
  std::size_t at = 8;
  Header header;
  const std::uint8_t* ihdr = &file[at + 8];
  // Read before its CRC is checked; the walk below starts at this same chunk and checks it then.
  header = {Be32(ihdr), Be32(ihdr + 4), ihdr[8], ihdr[9], ihdr[12]};
  if (header.interlace != 0) return false;
  const std::size_t rowBytes = header.RowBytes();
  const std::size_t stride = rowBytes + 1;
  // A whole number of rows, so a full window never splits one. An RGB row of 1000 pixels has a
  // stride of 3001, giving 87 rows; a row longer than 256 KiB still gets a window of one.
  const std::size_t windowRows = std::max<std::size_t>(1, (256 << 10) / stride);
  std::vector<std::uint8_t> window(windowRows * stride);
  std::vector<std::uint8_t> prior(rowBytes, 0), row(rowBytes);
  std::uint32_t rowsDone = 0;
  Inflater inflater;
  std::uint8_t* out = window.data();
  std::uint32_t outLeft = static_cast<std::uint32_t>(window.size());
  int state = 0;
  auto flush = [&](std::size_t bytes) {
    const std::size_t rows = bytes / stride;
    // Rows beyond the header's height are ignored.
    for (std::size_t r = 0; r < rows && rowsDone < header.height; ++r) {
      std::uint8_t* filtered = window.data() + r * stride;
      if (unfilter) {
        std::memcpy(row.data(), filtered + 1, rowBytes);
        if (!Unfilter(filtered[0], row.data(), prior.data(), rowBytes, header.Bpp())) return false;
        check.Add(row.data(), rowBytes);
        // The finished row becomes the next one's prior without a copy; the old prior buffer is
        // overwritten by the next memcpy.
        std::swap(row, prior);
      } else {
        // These bytes are still filtered, so this CRC can't be compared with the unfiltered ones;
        // it keeps the checksum's cost in the inflate-only timing.
        check.Add(filtered + 1, rowBytes);
      }
      ++rowsDone;
    }
    return true;
  };
  // 12 bytes are the length, type and CRC of a chunk without data.
  while (at + 12 <= file.size()) {
    const std::uint32_t length = Be32(&file[at]);
    if (at + 12 + length > file.size()) return false;
    const std::uint8_t* type = &file[at + 4];
    // The CRC covers the type and the data but not the length.
    if (crc32(0, type, length + 4) != Be32(&file[at + 8 + length])) return false;
    if (std::memcmp(type, "IDAT", 4) == 0 && state == 0) {
      const std::uint8_t* in = type + 4;
      std::uint32_t inLeft = length;
      while (state == 0 && (inLeft > 0 || outLeft == 0)) {
        state = inflater.Run(in, inLeft, out, outLeft);
        if (state < 0) return false;
        // A partly filled window stays as it is when a chunk runs out, and the next IDAT goes on
        // filling it. It is flushed when full or when the stream ends.
        if (outLeft == 0 || state == 1) {
          const std::size_t bytes = window.size() - outLeft;
          if (!flush(bytes)) return false;
          out = window.data();
          outLeft = static_cast<std::uint32_t>(window.size());
        }
      }
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  // Success needs both the end of the zlib stream and every row the header promises.
  return state == 1 && rowsDone == header.height;
}

template <typename F>
double MedianMs(F&& run) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!run()) return -1;
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  // With five sorted times this is the third: 9, 10, 11, 12, 30 gives 11, so one slow run doesn't
  // shift the result.
  return times[kRuns / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-44s %11s %9s | %8s %8s %6s | %8s %8s | %8s %8s %6s | %s\n", "file", "size", "MB",
              "spng ms", "isal ms", "x", "zlib+us", "x", "zlib inf", "isal inf", "x", "pixels");
  double sumSpng = 0, sumIsal = 0;
  for (int i = 1; i < argc; ++i) {
    const std::vector<std::uint8_t> file = ReadFile(argv[i]);
    Header header;
    RowCheck spngCheck, isalCheck, zlibCheck, a, b;
    if (!SpngRows(file, spngCheck, header)) {
      RowCheck ignored;
      std::printf("%s: libspng failed, the ISA-L path %s\n", argv[i],
                  WalkRows<IsalInflater>(file, ignored, true) ? "did not" : "too");
      continue;
    }
    if (header.interlace != 0) {
      std::printf("%s: interlaced, left out\n", argv[i]);
      continue;
    }
    WalkRows<IsalInflater>(file, isalCheck, true);
    WalkRows<ZlibInflater>(file, zlibCheck, true);
    const double spng = MedianMs([&] {
      RowCheck c;
      Header h;
      return SpngRows(file, c, h);
    });
    const double isal = MedianMs([&] {
      RowCheck c;
      return WalkRows<IsalInflater>(file, c, true);
    });
    const double zlib = MedianMs([&] {
      RowCheck c;
      return WalkRows<ZlibInflater>(file, c, true);
    });
    const double zInf = MedianMs([&] {
      RowCheck c;
      return WalkRows<ZlibInflater>(file, c, false);
    });
    const double iInf = MedianMs([&] {
      RowCheck c;
      return WalkRows<IsalInflater>(file, c, false);
    });
    const bool same = spngCheck.crc == isalCheck.crc && spngCheck.rows == isalCheck.rows &&
                      zlibCheck.crc == spngCheck.crc;
    std::string name = argv[i];
    // Keeps the end of a long path, where the file name is: 3 dots and 41 characters fill the
    // 44-wide column.
    if (name.size() > 44) name = "..." + name.substr(name.size() - 41);
    std::printf("%-44s %5ux%-5u %9.1f | %8.1f %8.1f %6.2f | %8.1f %8.2f | %8.1f %8.1f %6.2f | %s\n",
                name.c_str(), header.width, header.height, file.size() / 1e6, spng, isal,
                spng / isal, zlib, spng / zlib, zInf, iInf, zInf / iInf, same ? "same" : "DIFFER");
    sumSpng += spng;
    sumIsal += isal;
  }
  // Stays false when no file was timed, which avoids a division by zero.
  if (sumIsal > 0) {
    std::printf("total: libspng %.1f ms, ISA-L path %.1f ms, %.2fx\n", sumSpng, sumIsal,
                sumSpng / sumIsal);
  }
  return 0;
}
