// Our PNG encoder against libspng's own row encoder on the same pixels: bytes written and the
// best time of several runs. Inputs are binary PPM files (P6, 8 bits), as
// png_encoder_compare.sh makes them from the benchmark corpus.
//   velmora_png_encoder_compare FILE.ppm...
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdiplus/encode/encoders.h"

namespace {

constexpr int kRuns = 7;

// Counts bytes without storing them, so the timings hold no file output. Position and size are
// kept apart for an encoder that seeks back: after 100 bytes, a seek to 10 and a write of 4, the
// position is 14 and the size still 100.
class CountingSink : public gdiplus::ByteSink {
 public:
  bool Write(const void*, std::size_t size) override {
    at_ += size;
    end_ = std::max(end_, at_);
    return true;
  }
  bool Seek(std::uint64_t offset) override {
    at_ = offset;
    return true;
  }
  std::uint64_t Position() const override { return at_; }
  std::uint64_t Size() const override { return end_; }
  bool Failed() const override { return false; }

 private:
  std::uint64_t at_ = 0;
  std::uint64_t end_ = 0;
};

bool ReadPpm(const char* path, gdiplus::RgbImage& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  unsigned maxValue = 0;
  in >> magic >> image.width >> image.height >> maxValue;
  // Skips the one white-space byte between the header and the samples.
  in.get();
  if (!in || magic != "P6" || maxValue != 255) return false;
  // The stride follows from the width, so the buffer can be sized only once the header is read.
  image.pixels.resize(image.stride() * image.height);
  in.read(reinterpret_cast<char*>(image.pixels.data()),
          static_cast<std::streamsize>(image.pixels.size()));
  return static_cast<bool>(in);
}

// Returns 0 when encoding fails, so a 0 in the output marks a failure, not a size.
std::size_t EncodeOurs(const gdiplus::RgbImage& image) {
  CountingSink sink;
  return gdiplus::EncodePng(image, {}, sink) == Ok ? sink.Size() : 0;
}

// libspng calls this for each piece of output; user points at the running total, and returning 0
// reports success.
int CountBytes(spng_ctx*, void* user, void*, size_t length) {
  *static_cast<std::size_t*>(user) += length;
  return 0;
}

// Row by row, as a streaming writer would use it, with the settings ours has for photographs.
std::size_t EncodeSpng(const gdiplus::RgbImage& image, int strategy) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  std::size_t bytes = 0;
  spng_set_png_stream(ctx, CountBytes, &bytes);
  spng_ihdr ihdr{image.width, image.height, 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0};
  spng_set_ihdr(ctx, &ihdr);
  // 3780 pixels per metre on both axes, about 96 per inch; the unit 1 means metres.
  spng_phys phys{3780, 3780, 1};
  spng_set_phys(ctx, &phys);
  spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 6);
  // A negative strategy leaves libspng's own choice in place.
  if (strategy >= 0) spng_set_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, strategy);
  spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_ALL);
  // In progressive mode this call only starts the image, so it takes no pixels; the rows follow
  // one by one. The finalize flag has the end of the file written after the last row.
  int result = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG,
                                 SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
  // Stops at the first non-zero result. The last row returns SPNG_EOI, which is also non-zero but
  // means success, so any other final value gives 0 bytes.
  for (std::uint32_t y = 0; result == 0 && y < image.height; ++y) {
    result = spng_encode_row(ctx, image.row(y), image.stride());
  }
  spng_ctx_free(ctx);
  return result == SPNG_EOI ? bytes : 0;
}

// The byte count comes from the last run and the time from the fastest. Times are held in seconds
// and printed in milliseconds.
template <typename Encode>
void Measure(const char* name, const gdiplus::RgbImage& image, Encode encode) {
  std::size_t bytes = 0;
  double best = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    bytes = encode(image);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("  %-34s %10zu bytes %8.1f ms\n", name, bytes, best * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    gdiplus::RgbImage image;
    // An unreadable input ends the whole run with exit code 1, leaving later files unmeasured.
    if (!ReadPpm(argv[i], image)) {
      std::fprintf(stderr, "%s: not an 8-bit binary PPM\n", argv[i]);
      return 1;
    }
    std::printf("%s (%ux%u)\n", argv[i], image.width, image.height);
    Measure("ours", image, EncodeOurs);
    // The lambdas fix the strategy, so that Measure can call each encoder with the image alone.
    Measure("libspng, Z_RLE, level 6", image,
            [](const gdiplus::RgbImage& im) { return EncodeSpng(im, Z_RLE); });
    Measure("libspng, default strategy, level 6", image,
            [](const gdiplus::RgbImage& im) { return EncodeSpng(im, -1); });
  }
}
