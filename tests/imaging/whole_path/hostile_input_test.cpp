// Every file of tests/data/crashers (inputs that once crashed, hung or ran out of memory, and
// hostile inputs made on purpose: bombs, absurd headers, files cut short) goes through the
// whole single-file path, ResizeImageFile, in a child process whose address space is capped at
// 512 MiB beyond what it had when it started. The child must end normally (no crash, no kill,
// no hang) and leave a defined outcome: either no output or an output of the right size, the
// source untouched, no other file in the folder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/image_resize.h"
#include "imaging/imaging_library.h"
#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/gdiplus.h"
#include "resize/output_plan.h"
#include "resize/resize_settings.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/status_print.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kHeadroomBytes = 512ull << 20;
constexpr unsigned kChildSeconds = 120;  // far beyond any real file of these sizes
constexpr ResizeSettings kSettings{64, 64, 1};

const fs::path kCrashers = fs::path(VELMORA_TEST_DATA_DIR) / "crashers";

enum class Expect { Either, NoOutput, Output };

struct Expectation {
  Expect outcome = Expect::Either;
  const char* skipReason = nullptr;
};

// Only files whose outcome is decided by the layer's contract are listed; every other file may
// give no output or a correct one.
const std::map<std::string, Expectation> kExpected = {
    {"png_bomb_20000x20000_grey1.png", {Expect::Output}},
    {"png_side_beyond_limit.png", {Expect::NoOutput}},
    {"png_header_only.png", {Expect::NoOutput}},
    {"png_cut_after_signature.png", {Expect::NoOutput}},
    {"jpeg_65500x65500_header.jpg", {Expect::NoOutput}},
    {"gif_screen_65535x65535.gif", {Expect::NoOutput}},
    {"tiff_strip_of_4g.tif", {Expect::NoOutput}},
    {"bmp_height_int_min.bmp", {Expect::NoOutput}},
    {"bmp_width_2g.bmp", {Expect::NoOutput}},
    {"empty.jpg", {Expect::NoOutput}},
    {"ico_65535_entries.ico", {Expect::NoOutput}},
    {"ico_offset_past_end.ico", {Expect::NoOutput}},
    {"ico_dib_contradicting_directory.ico", {Expect::NoOutput}},
    {"ico_png_lying_about_size.ico", {Expect::NoOutput}},
    {"ico_png_cut_by_its_entry.ico", {Expect::NoOutput}},
    {"ico_png_4096_listed_as_256.ico", {Expect::Output}},
    {"webp_16383x16383_header.webp", {Expect::NoOutput}},
    {"webp_lossless_16383x16383_header.webp", {Expect::NoOutput}},
    {"webp_canvas_16777216_square.webp", {Expect::NoOutput}},
    {"webp_cut_at_half.webp", {Expect::Output}},
    {"webp_last_bytes_missing.webp", {Expect::Output}},
    {"jxl_16383x16383_header.jxl", {Expect::NoOutput}},
    {"jxl_cut_at_half.jxl", {Expect::Output}},
    {"jxl_last_bytes_missing.jxl", {Expect::Output}},
    {"svg_billion_laughs.svg", {Expect::NoOutput}},
    {"svg_nested_1000_deep.svg", {Expect::NoOutput}},
    {"svg_gzip_inflating_to_80m.svgz", {Expect::NoOutput}},
    {"svg_1e9_square.svg", {Expect::NoOutput}},
    {"svg_references_file_and_url.svg", {Expect::Output}},
    {"svg_cut_in_a_tag.svg", {Expect::NoOutput}},
    {"j2k_65535x65535_header.j2k", {Expect::NoOutput}},
    {"j2k_17_components.j2k", {Expect::NoOutput}},
    {"j2k_14400_one_pixel_tiles.j2k", {Expect::NoOutput}},
    {"jp2_cut_at_half.jp2", {Expect::NoOutput}},
    {"jp2_last_bytes_missing.jp2", {Expect::NoOutput}},
};

// What fuzz/targets.txt says of a target: the control bytes its inputs start with, and what
// the file behind them is called when replayed as one (empty: the input is no file).
struct FuzzTarget {
  std::size_t controlBytes = 0;
  std::string extension;
};

// fuzz/targets.txt, by the folder a target's inputs are kept in (fuzz_NAME).
const std::map<std::string, FuzzTarget>& FuzzTargets() {
  static const std::map<std::string, FuzzTarget> targets = [] {
    std::map<std::string, FuzzTarget> listed;
    std::ifstream in(VELMORA_FUZZ_TARGETS_FILE);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || !std::islower(static_cast<unsigned char>(line[0]))) continue;
      std::istringstream fields(line);
      std::string name;
      FuzzTarget target;
      fields >> name >> target.controlBytes >> target.extension;
      if (target.extension == "-") target.extension.clear();
      listed["fuzz_" + name] = target;
    }
    return listed;
  }();
  return targets;
}

bool IsFuzzFolder(const std::string& folder) { return folder.rfind("fuzz_", 0) == 0; }

struct Crasher {
  fs::path path;
  std::string name;       // the test's name
  std::string extension;  // what the copy is called, which picks the output's encoder
  std::size_t skip = 0;   // control bytes before the file
};

void PrintTo(const Crasher& c, std::ostream* os) { *os << c.path; }

bool IsImageInput(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext != ".md" && ext != ".py" && ext != ".txt";
}

std::vector<Crasher> ListCrashers() {
  std::vector<Crasher> found;
  if (!fs::is_directory(kCrashers)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(kCrashers)) {
    if (!entry.is_regular_file() || !IsImageInput(entry.path())) continue;
    Crasher c;
    c.path = entry.path();
    const std::string folder = c.path.parent_path().filename().string();
    if (IsFuzzFolder(folder)) {
      // A folder of no listed target fails FuzzFoldersAreListedTargets.
      const auto target = FuzzTargets().find(folder);
      if (target == FuzzTargets().end() || target->second.extension.empty()) continue;
      c.skip = target->second.controlBytes;
      c.extension = target->second.extension;
    } else {
      c.extension = c.path.extension().string();
    }
    for (char ch : fs::relative(c.path, kCrashers).string()) {
      c.name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    found.push_back(c);
  }
  std::sort(found.begin(), found.end(),
            [](const Crasher& a, const Crasher& b) { return a.name < b.name; });
  return found;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint64_t AddressSpaceBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// AddressSanitizer reserves terabytes of shadow memory up front, so no address-space cap can
// be combined with it; the sanitizer suite runs the same cases without one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCapApplies = false;
#else
constexpr bool kCapApplies = true;
#endif

// Runs ResizeImageFile in a child; returns how the child ended, as text for the failure.
std::string ResizeInChild(const fs::path& source) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    if (kCapApplies) {
      const rlim_t cap = AddressSpaceBytes() + kHeadroomBytes;
      const rlimit limit{cap, cap};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    }
    alarm(kChildSeconds);
    GdiplusStartupInput input{};
    ULONG_PTR token = 0;
    if (!StartImaging(input, token)) _exit(4);
    const OutputPlan plan = PlanOutput(source.string());
    ResizeImageFile(plan, kSettings);
    ShutdownImaging(true, token);
    _exit(0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "waitpid failed";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  if (WIFSIGNALED(status)) {
    return WTERMSIG(status) == SIGALRM ? "hung (killed after the time limit)"
                                       : "killed by signal " + std::to_string(WTERMSIG(status));
  }
  return "exited with status " + std::to_string(WEXITSTATUS(status));
}

// The size the output must have: the source as the layer loads it, sized as a drop does.
bool ExpectedSize(const fs::path& source, TargetSize& size) {
  GdiplusStartupInput input{};
  ULONG_PTR token = 0;
  if (!StartImaging(input, token)) return false;
  GpImage* image = nullptr;
  const OutputPlan plan = PlanOutput(source.string());
  const bool loaded = GdipLoadImageFromFile(plan.wideInputPath, &image) == Ok;
  if (loaded) {
    UINT w = 0;
    UINT h = 0;
    GdipGetImageWidth(image, &w);
    GdipGetImageHeight(image, &h);
    size = ComputeTargetSize(w, h, kSettings);
    GdipDisposeImage(image);
  }
  ShutdownImaging(true, token);
  return loaded;
}

class HostileInputTest : public testing::TestWithParam<Crasher> {};

TEST_P(HostileInputTest, ResizeUnderAMemoryCapHasADefinedOutcome) {
  const Crasher& c = GetParam();
  const std::string fileName = c.path.filename().string();
  const auto listed = kExpected.find(fileName);
  const Expectation expect = listed == kExpected.end() ? Expectation{} : listed->second;
  if (expect.skipReason != nullptr) GTEST_SKIP() << expect.skipReason;

  test_support::ScratchFolder scratch;
  const std::string bytes = ReadAll(c.path);
  ASSERT_GE(bytes.size(), c.skip);
  const std::string contents = bytes.substr(c.skip);
  const fs::path source = scratch.path() / ("input" + c.extension);
  std::ofstream(source, std::ios::binary) << contents;
  const OutputPlan plan = PlanOutput(source.string());
  const fs::path output = plan.outputPath;

  EXPECT_EQ(ResizeInChild(source), "") << c.path;

  EXPECT_EQ(ReadAll(source), contents) << "the source is never touched";
  for (const std::string& name : scratch.Names()) {
    EXPECT_TRUE(name == source.filename() || name == output.filename()) << "stray file " << name;
  }
  const bool written = fs::exists(output);
  if (expect.outcome == Expect::NoOutput) {
    EXPECT_FALSE(written) << "no output expected";
  } else if (expect.outcome == Expect::Output) {
    EXPECT_TRUE(written) << "an output expected";
  }
  if (!written) return;

  TargetSize size{};
  ASSERT_TRUE(ExpectedSize(source, size)) << "an output from a source that does not load";
  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(output.string(), decoder), Ok) << "the output is no image";
  EXPECT_EQ(decoder->info().width, static_cast<std::uint32_t>(size.width));
  EXPECT_EQ(decoder->info().height, static_cast<std::uint32_t>(size.height));
}

// Inputs kept for a target are replayed with its control bytes taken off: a folder the list
// does not name would have them read as picture.
TEST(HostileInputTest, FuzzFoldersAreListedTargets) {
  ASSERT_FALSE(FuzzTargets().empty()) << VELMORA_FUZZ_TARGETS_FILE;
  for (const auto& entry : fs::recursive_directory_iterator(kCrashers)) {
    const std::string folder = entry.path().filename().string();
    if (entry.is_directory() && IsFuzzFolder(folder)) {
      EXPECT_EQ(FuzzTargets().count(folder), 1u)
          << entry.path() << " is no target of " << VELMORA_FUZZ_TARGETS_FILE;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Crashers, HostileInputTest, testing::ValuesIn(ListCrashers()),
                         [](const testing::TestParamInfo<Crasher>& info) {
                           return info.param.name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HostileInputTest);

}  // namespace
