// JPEG at quality 90 with chroma at 4:2:0 and at 4:4:4, on targets as the drop pipeline makes
// them (jpeg_chroma_compare.sh): bytes, PSNR of the decoded copy against the target before
// encoding (over R, G and B, as a viewer decodes it: libjpeg's default upsampling), and the
// encode time, best of seven. Settings otherwise as our encoder's: optimised Huffman tables,
// baseline, JFIF.
//   velmora_jpeg_chroma_compare FILE.ppm...
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
// clang-format off
#include <cstddef>
#include <jpeglib.h>
// clang-format on

namespace {

struct Image {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> rgb;
};

bool ReadPpm(const char* path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  unsigned most = 0;
  in >> magic >> image.width >> image.height >> most;
  // Extraction stops before the single white-space byte that ends the header. Left in place, it
  // would shift every sample by one byte.
  in.get();
  if (magic != "P6" || most != 255) return false;
  image.rgb.resize(std::size_t{image.width} * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()),
          static_cast<std::streamsize>(image.rgb.size()));
  return static_cast<bool>(in);
}

// Returns a complete JPEG held in memory; full selects 4:4:4, otherwise 4:2:0.
std::vector<unsigned char> Encode(const Image& image, bool full) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // The standard error manager prints a message and exits the process on a fatal error, which is
  // why no libjpeg call here is checked.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  // A null pointer and a zero size make jpeg_mem_dest allocate the buffer itself and grow it as
  // needed. jpeg_destroy_compress does not release it, hence the free below.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = image.width;
  cinfo.image_height = image.height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They also reset quality, Huffman
  // and sampling settings, so those have to follow.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  cinfo.optimize_coding = TRUE;
  // Chroma is stored at the ratio of its factor to luma's. With 2 against 1, a 640 x 480 target
  // keeps 640 x 480 luma samples but 320 x 240 for each chroma channel.
  cinfo.comp_info[0].h_samp_factor = full ? 1 : 2;
  cinfo.comp_info[0].v_samp_factor = full ? 1 : 2;
  for (int c = 1; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row type is not const, though the compressor only reads the row.
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    JSAMPROW row =
        const_cast<unsigned char*>(&image.rgb[std::size_t{cinfo.next_scanline} * image.width * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<unsigned char> bytes(out, out + size);
  free(out);
  return bytes;
}

Image Decode(const std::vector<unsigned char>& bytes) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  // jpeg_read_header picks a default output colour space, so the override comes after it; the
  // output size is read only after jpeg_start_decompress has settled it.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  Image image{cinfo.output_width, cinfo.output_height, {}};
  image.rgb.resize(std::size_t{image.width} * image.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &image.rgb[std::size_t{cinfo.output_scanline} * image.width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

// Both images must have the same dimensions, as b is indexed by a's length. A mean squared error
// of 1 gives about 48.13 dB; identical images get 99 instead of a division by zero.
double Psnr(const Image& a, const Image& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    const double d = double(a.rgb[i]) - double(b.rgb[i]);
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.rgb.size());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Takes the minimum because interruptions by other work can only lengthen a run. The time includes
// setting up the compressor and copying the bytes out.
double BestMilliseconds(const Image& image, bool full) {
  double best = 1e9;
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    Encode(image, full);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf(
      "| target | size | 4:2:0 bytes | 4:2:0 PSNR | 4:2:0 ms | 4:4:4 bytes | 4:4:4 PSNR | 4:4:4 ms "
      "|\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (int i = 1; i < argc; ++i) {
    Image image;
    if (!ReadPpm(argv[i], image)) {
      std::fprintf(stderr, "%s: not a binary PPM\n", argv[i]);
      continue;
    }
    std::string name = argv[i];
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
    name = name.substr(name.rfind('/') + 1);
    std::printf("| %s | %u × %u", name.c_str(), image.width, image.height);
    // 4:2:0 goes first to match the column order of the table's header.
    for (bool full : {false, true}) {
      const std::vector<unsigned char> bytes = Encode(image, full);
      std::printf(" | %.1f k | %.2f dB | %.1f", bytes.size() / 1000.0, Psnr(image, Decode(bytes)),
                  BestMilliseconds(image, full));
    }
    std::printf(" |\n");
  }
  return 0;
}
