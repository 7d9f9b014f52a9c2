// libimagequant's speed and dithering weighed on the targets the GIF encoder is given, and GIF
// copies (converted to PPM) weighed against their exact targets. Inputs are binary PPM files
// (P6, 8 bits, no comments), as gif_quantiser_compare.sh makes them.
//   velmora_gif_quantiser_compare sweep [-v] TARGET.ppm...
//     every setting below on every target: quantisation and remapping time on one thread (the
//     median of three runs; wall and CPU), the error figures below, and whether 4 OpenMP
//     threads give the same palette and indices as one. -v: a line per target as well.
//   velmora_gif_quantiser_compare score TARGET.ppm COPY.ppm [TARGET.ppm COPY.ppm]...
//     the error figures of copies made elsewhere (our pipeline's, the peers'), per pair and
//     over all pairs
// Error figures: PSNR against the target, and after a Gaussian blur of sigma 1 of both (which
// forgives dithering's fine noise but not a wrong local colour), both over all the pixels of
// all the targets together (one target that the palette holds exactly would otherwise outweigh
// the rest); and banding, the share of pixels (%) off by more than one level of 255 in some
// channel after a blur of sigma 2, which averages dithering's noise away but leaves the steps
// between flat bands.
#include <libimagequant.h>
#include <omp.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

bool ReadPpm(const char* path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> image.width >> image.height >> maxValue;
  in.get();
  if (!in || magic != "P6" || maxValue != 255) return false;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()),
          static_cast<std::streamsize>(image.rgb.size()));
  return static_cast<bool>(in);
}

// Separable Gaussian, kernel cut at 3 sigma, edges clamped; float RGB out.
std::vector<float> Blur(const Image& image, double sigma) {
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<float> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i)
    sum += kernel[i + radius] = std::exp(-i * i / (2 * sigma * sigma));
  for (float& k : kernel) k = static_cast<float>(k / sum);
  const int w = image.width, h = image.height;
  std::vector<float> across(image.rgb.size()), out(image.rgb.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        float v = 0;
        for (int i = -radius; i <= radius; ++i) {
          const int xi = std::clamp(x + i, 0, w - 1);
          v += kernel[i + radius] * image.rgb[(static_cast<std::size_t>(y) * w + xi) * 3 + c];
        }
        across[(static_cast<std::size_t>(y) * w + x) * 3 + c] = v;
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        float v = 0;
        for (int i = -radius; i <= radius; ++i) {
          const int yi = std::clamp(y + i, 0, h - 1);
          v += kernel[i + radius] * across[(static_cast<std::size_t>(yi) * w + x) * 3 + c];
        }
        out[(static_cast<std::size_t>(y) * w + x) * 3 + c] = v;
      }
    }
  }
  return out;
}

template <typename A, typename B>
double SquaredError(const A& a, const B& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    sum += d * d;
  }
  return sum;
}

double Psnr(double squaredError, double samples) {
  const double mse = squaredError / samples;
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Pixels of which some channel is off by more than a level.
double PixelsOffByMoreThanALevel(const std::vector<float>& a, const std::vector<float>& b) {
  double count = 0;
  for (std::size_t i = 0; i + 2 < a.size(); i += 3) {
    bool off = false;
    for (int c = 0; c < 3; ++c) off = off || std::fabs(double{a[i + c]} - b[i + c]) > 1.0;
    count += off;
  }
  return count;
}

// Squared errors (plain, blurred) summed over every sample scored so far, and the pixels off
// after the wide blur.
struct Errors {
  double plain = 0;
  double blurred = 0;
  double samples = 0;
  double offPixels = 0;

  void Add(const Errors& other) {
    plain += other.plain;
    blurred += other.blurred;
    samples += other.samples;
    offPixels += other.offPixels;
  }
  double Banding() const { return 100.0 * offPixels / (samples / 3); }
  void Print(const char* label) const {
    std::printf("%-32s %7.2f %7.2f %7.2f\n", label, Psnr(plain, samples), Psnr(blurred, samples),
                Banding());
  }
};

// The target's blurs, made once per target.
struct Target {
  Image image;
  std::vector<float> blur1;
  std::vector<float> blur2;
};

Errors ScoreCopy(const Target& target, const Image& copy) {
  return {SquaredError(target.image.rgb, copy.rgb), SquaredError(target.blur1, Blur(copy, 1.0)),
          static_cast<double>(copy.rgb.size()),
          PixelsOffByMoreThanALevel(target.blur2, Blur(copy, 2.0))};
}

struct Quantized {
  std::vector<unsigned char> palette;  // RGB
  std::vector<unsigned char> indices;
  double wallMs = 0;
  double cpuMs = 0;
};

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// What the GIF encoder does, with the setting given: 256 colours, then the remap.
bool Quantize(const Image& image, int speed, float dithering, Quantized& out) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(image.width) * image.height * 4);
  for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
    std::memcpy(&rgba[i * 4], &image.rgb[i * 3], 3);
    rgba[i * 4 + 3] = 255;
  }
  const double cpu0 = CpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, 256);
  liq_set_speed(attr, speed);
  liq_image* input = liq_image_create_rgba(attr, rgba.data(), image.width, image.height, 0.0);
  liq_result* result = nullptr;
  bool ok = input != nullptr && liq_image_quantize(input, attr, &result) == LIQ_OK;
  if (ok) {
    liq_set_dithering_level(result, dithering);
    out.indices.resize(static_cast<std::size_t>(image.width) * image.height);
    ok = liq_write_remapped_image(result, input, out.indices.data(), out.indices.size()) == LIQ_OK;
  }
  const auto t1 = std::chrono::steady_clock::now();
  out.cpuMs = CpuMs() - cpu0;
  out.wallMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
  if (ok) {
    const liq_palette* palette = liq_get_palette(result);
    out.palette.clear();
    for (unsigned i = 0; i < palette->count; ++i) {
      out.palette.insert(out.palette.end(),
                         {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    }
  }
  if (result != nullptr) liq_result_destroy(result);
  if (input != nullptr) liq_image_destroy(input);
  liq_attr_destroy(attr);
  return ok;
}

Image Remapped(const Image& like, const Quantized& q) {
  Image copy{like.width, like.height, std::vector<unsigned char>(like.rgb.size())};
  for (std::size_t i = 0; i < q.indices.size(); ++i) {
    std::memcpy(&copy.rgb[i * 3], &q.palette[q.indices[i] * 3], 3);
  }
  return copy;
}

bool LoadTargets(int argc, char** argv, int first, std::vector<Target>& targets) {
  for (int i = first; i < argc; ++i) {
    Target target;
    if (!ReadPpm(argv[i], target.image)) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return false;
    }
    target.blur1 = Blur(target.image, 1.0);
    target.blur2 = Blur(target.image, 2.0);
    targets.push_back(std::move(target));
  }
  return true;
}

int Sweep(int argc, char** argv) {
  const bool perTarget = std::strcmp(argv[2], "-v") == 0;
  std::vector<Target> targets;
  if (!LoadTargets(argc, argv, perTarget ? 3 : 2, targets)) return 1;
  constexpr int kSpeeds[] = {3, 4, 5, 6, 7, 8, 9, 10};
  constexpr float kDithering[] = {1.0f, 0.75f, 0.5f, 0.0f};
  std::printf("%5s %6s | %9s %8s | %7s %7s %7s | %s\n", "speed", "dither", "ms/target", "cpu/wall",
              "PSNR", "blurred", "banding%", "4 threads");
  for (const int speed : kSpeeds) {
    for (const float dithering : kDithering) {
      double wall = 0, cpu = 0;
      Errors all;
      bool same = true;
      for (std::size_t t = 0; t < targets.size(); ++t) {
        const Target& target = targets[t];
        std::vector<Quantized> runs(3);
        omp_set_num_threads(1);
        for (Quantized& run : runs) {
          if (!Quantize(target.image, speed, dithering, run)) return 1;
        }
        std::sort(runs.begin(), runs.end(),
                  [](const Quantized& a, const Quantized& b) { return a.wallMs < b.wallMs; });
        wall += runs[1].wallMs;
        cpu += runs[1].cpuMs;
        const Errors errors = ScoreCopy(target, Remapped(target.image, runs[1]));
        all.Add(errors);
        if (perTarget)
          errors.Print(argv[argc - static_cast<int>(targets.size()) + static_cast<int>(t)]);
        Quantized team;
        omp_set_num_threads(4);
        if (!Quantize(target.image, speed, dithering, team)) return 1;
        same = same && team.palette == runs[1].palette && team.indices == runs[1].indices;
      }
      std::printf("%5d %6.2f | %9.1f %8.2f | %7.2f %7.2f %7.2f | %s\n", speed, dithering,
                  wall / static_cast<double>(targets.size()), cpu / wall,
                  Psnr(all.plain, all.samples), Psnr(all.blurred, all.samples), all.Banding(),
                  same ? "same" : "differ");
      std::fflush(stdout);
    }
  }
  return 0;
}

int ScoreCopies(int argc, char** argv) {
  if (argc % 2 != 0) return 2;
  Errors all;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::vector<Target> targets;
    if (!LoadTargets(i + 1, argv, i, targets)) return 1;
    Image copy;
    if (!ReadPpm(argv[i + 1], copy) || copy.width != targets[0].image.width ||
        copy.height != targets[0].image.height) {
      std::fprintf(stderr, "cannot read %s, or not the target's size\n", argv[i + 1]);
      return 1;
    }
    const Errors errors = ScoreCopy(targets[0], copy);
    errors.Print(argv[i + 1]);
    all.Add(errors);
  }
  all.Print("all");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "sweep") == 0) return Sweep(argc, argv);
  if (argc >= 4 && std::strcmp(argv[1], "score") == 0) return ScoreCopies(argc, argv);
  std::fprintf(stderr, "usage: %s sweep TARGET.ppm... | score TARGET.ppm COPY.ppm...\n", argv[0]);
  return 2;
}
