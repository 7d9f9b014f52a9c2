// The decoder worker as the program meets it: what its process may hold and do, and that a
// worker which breaks out, crashes, hangs, is killed or runs out of memory costs only its own
// file, while the files after it in a drop are copied as ever.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "imaging/image_resize.h"
#include "imaging/imaging_library.h"
#include "platform/gdiplus/remote/remote_testing.h"
#include "platform/gdiplus/remote/spawner_process.h"
#include "platform/gdiplus/sanitizers.h"
#include "resize/output_plan.h"
#include "tests/hostile_worker/hostile_decoder.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace remote = gdiplus::remote;
using namespace gdiplus_test;
using namespace std::chrono_literals;

// No address-space limit, and standard error kept, under the sanitizers.
constexpr bool kSanitized = gdiplus::kSanitizerRuntime;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The processes `pid`'s threads started that are still running (not yet reaped ones left out).
std::vector<pid_t> RunningChildren(pid_t pid) {
  std::vector<pid_t> children;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
    std::istringstream listed(ReadText(task.path() / "children"));
    for (pid_t child = 0; listed >> child;) {
      const std::string stat = ReadText("/proc/" + std::to_string(child) + "/stat");
      const std::size_t end = stat.rfind(')');
      if (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z') {
        children.push_back(child);
      }
    }
  }
  return children;
}

// A 16 x 16 PNG the usual decoders read.
void WritePicture(const std::string& path) {
  GpBitmap* bitmap = MakeBitmap(16, 16, [](std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(x * 16), p[1] = static_cast<std::uint8_t>(y * 16), p[2] = 90;
  });
  ASSERT_EQ(Save(bitmap, path, u"image/png"), Ok);
  GdipDisposeImage(bitmap);
}

class WorkerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GdiplusStartupInput input{};
    ASSERT_TRUE(StartImaging(input, token_));
  }
  static void TearDownTestSuite() { ShutdownImaging(true, token_); }
  void TearDown() override {
    remote::testing::StopSpawner();
    remote::testing::UseWorkerExecutable("");
    remote::testing::SetSilenceLimit(0ms);
  }
  static void UseHostileWorker() {
    remote::testing::StopSpawner();
    remote::testing::UseWorkerExecutable(VELMORA_HOSTILE_WORKER);
  }
  std::string WriteHostile(const std::string& name, const std::string& mode,
                           const std::string& with = "") const {
    const std::string path = folder / name;
    std::ofstream(path) << hostile::kMagic << mode << "\n" << with;
    return path;
  }
  // What a drop of `paths` does: each file in turn, at 8 x 8 unstretched.
  static void Drop(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
      ResizeImageFile(PlanOutput(path), ResizeSettings{8, 8, 0});
  }
  std::vector<std::string> Names() const { return folder.Names(); }

  static inline ULONG_PTR token_ = 0;
  ScratchFolder folder;
};

TEST_F(WorkerTest, HoldsOnlyItsSourceAndChannelUnderItsFilter) {
  const std::string path = folder / "a.png";
  WritePicture(path);
  GpImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromFile(Wide(path).c_str(), &image), Ok);
  const int pid = remote::testing::LastWorkerPid();
  ASSERT_GT(pid, 0);
  EXPECT_NE(pid, ::getpid());
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string status = ReadText(proc + "/status");
  EXPECT_NE(status.find("Seccomp:\t2"), std::string::npos) << status;
  EXPECT_NE(status.find("NoNewPrivs:\t1"), std::string::npos) << status;
  int sockets = 0;
  int sources = 0;
  for (const auto& entry : fs::directory_iterator(proc + "/fd")) {
    const std::string fd = entry.path().filename();
    const std::string target = fs::read_symlink(entry.path());
    if (target.rfind("socket:", 0) == 0) {
      ++sockets;
    } else if (target == path) {
      ++sources;
    } else if (!(kSanitized && fd == "2")) {
      EXPECT_TRUE(target == "/dev/null" && (fd == "0" || fd == "1" || fd == "2"))
          << "descriptor " << fd << " is " << target;
    }
  }
  EXPECT_EQ(sockets, 1);
  // The source, and where the medium needs it a second descriptor of it for direct reads.
  EXPECT_GE(sources, 1);
  EXPECT_LE(sources, 2);
  GdipDisposeImage(image);
}

// Each way out is refused with an error, and the drop goes on: the hostile file gets its copy
// of green pixels, nothing outside the drop's folder changes, the next file is copied.
TEST_F(WorkerTest, EveryWayOutOfTheSandboxIsRefused) {
  UseHostileWorker();
  ScratchFolder outside;
  const std::string secret = outside / "secret.txt";
  const std::string keep = outside / "keep.txt";
  std::ofstream(secret) << "not for the worker";
  std::ofstream(keep) << "not to be removed";
  const std::string hostile =
      WriteHostile("escape.png", "escape",
                   "read=" + secret + "\ncreate=" + std::string(outside / "created") +
                       "\nremove=" + keep + "\nprogram=" + std::to_string(::getpid()) + "\n");
  const std::string next = folder / "next.png";
  WritePicture(next);

  GpImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromFile(Wide(hostile).c_str(), &image), Ok);
  const INT width = static_cast<INT>(std::size(hostile::kEscapes));
  GpBitmap* bitmap = MakeBitmap(width, 1);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  ASSERT_EQ(GdipDrawImageRectI(graphics, image, 0, 0, width, 1), Ok);
  for (INT i = 0; i < width; ++i) {
    const std::uint8_t* p = PixelsOf(bitmap).row(0) + 3 * i;
    EXPECT_TRUE(p[0] < 20 && p[1] > 235) << hostile::kEscapes[i] << " was not refused";
  }
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
  GdipDisposeImage(image);

  Drop({hostile, next});
  EXPECT_EQ(outside.Names(), (std::vector<std::string>{"keep.txt", "secret.txt"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"escape.png", "escape_resized.png", "next.png",
                                               "next_resized.png"}));
}

// What librsvg needs at its first drawing (GLib's types, fonts for text) was loaded before the
// sandbox closed: a drawing with text is drawn inside it like any other. As a drop's first
// file it reaches the worker forked before that warm-up, which passes it on, whether the drop
// came at once or after the warm-up.
TEST_F(WorkerTest, AnSvgWithTextIsDrawnInsideTheSandbox) {
  const std::string path = folder / "label.svg";
  std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="60">)"
                      << R"(<rect width="120" height="60" fill="#2060c0"/>)"
                      << R"(<text x="10" y="40" font-family="sans-serif" font-size="24">Vel</text>)"
                      << "</svg>";
  const std::string copy = folder / "label_resized.svg";
  for (const auto dropAfter : {0ms, 1000ms}) {
    SCOPED_TRACE(dropAfter.count());
    remote::testing::StopSpawner();
    remote::LaunchSpawner();
    std::this_thread::sleep_for(dropAfter);
    Drop({path});
    EXPECT_EQ(Names(), (std::vector<std::string>{"label.svg", "label_resized.svg"}));
    fs::remove(copy);
  }
}

// A worker that makes a call the sandbox does not know of, crashes, or wants more memory than
// it may have: its file gets no copy, the files after it do.
TEST_F(WorkerTest, AWorkerThatFailsCostsOnlyItsFile) {
  UseHostileWorker();
  for (const char* mode : {"trap", "crash", "hog"}) {
    SCOPED_TRACE(mode);
    if (kSanitized && std::string(mode) == "hog") continue;
    ScratchFolder drop;
    const std::string first = drop / "first.png";
    std::ofstream(first) << hostile::kMagic << mode << "\n";
    const std::string second = drop / "second.png";
    const std::string third = drop / "third.bmp";
    WritePicture(second);
    WritePicture(third);
    Drop({first, second, third});
    EXPECT_EQ(drop.Names(),
              (std::vector<std::string>{"first.png", "second.png", "second_resized.png",
                                        "third.bmp", "third_resized.bmp"}));
  }
}

// The worker reading the first file of a drop is killed, crashed or stopped from outside while
// it decodes: that file is passed over (a stopped one once it has been silent too long), the
// other two are copied.
TEST_F(WorkerTest, AWorkerKilledOrStoppedCostsOnlyItsFile) {
  UseHostileWorker();
  remote::testing::SetSilenceLimit(1500ms);
  for (const int signal : {SIGKILL, SIGSEGV, SIGSTOP}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchFolder drop;
    const std::string first = drop / "first.png";
    std::ofstream(first) << hostile::kMagic << "wait\n";
    const std::string second = drop / "second.png";
    const std::string third = drop / "third.jpg";
    WritePicture(second);
    WritePicture(third);
    const int before = remote::testing::LastWorkerPid();
    std::atomic<bool> done{false};
    bool signalled = false;
    std::thread outside([&] {
      while (!done && remote::testing::LastWorkerPid() == before) std::this_thread::sleep_for(5ms);
      std::this_thread::sleep_for(100ms);  // into its decode
      signalled = !done && ::kill(remote::testing::LastWorkerPid(), signal) == 0;
    });
    const auto start = std::chrono::steady_clock::now();
    Drop({first, second, third});
    const auto took = std::chrono::steady_clock::now() - start;
    done = true;
    outside.join();
    EXPECT_TRUE(signalled) << "the worker was gone before it could be signalled";
    // A stopped worker is waited for as long as the silence limit, and no longer.
    if (signal == SIGSTOP) {
      EXPECT_GE(took, 1500ms);
    }
    EXPECT_LT(took, 10s);
    EXPECT_EQ(drop.Names(),
              (std::vector<std::string>{"first.png", "second.png", "second_resized.png",
                                        "third.jpg", "third_resized.jpg"}));
  }
}

// The worker forked ahead for the next source is stopped before it gets one: that source goes
// to another worker once the first has been silent too long, and is copied.
TEST_F(WorkerTest, AWorkerStoppedBeforeItsSourceCostsNothing) {
  remote::testing::SetSilenceLimit(1500ms);
  const std::string first = folder / "first.png";
  const std::string second = folder / "second.png";
  WritePicture(first);
  WritePicture(second);
  Drop({first});  // the spawner is up, and makes the next worker ready
  // Beside it, the first file's worker may not have ended yet.
  std::vector<pid_t> ready;
  for (const auto until = std::chrono::steady_clock::now() + 5s;
       ready.size() != 1 && std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(5ms)) {
    ready.clear();
    for (const pid_t spawner : RunningChildren(::getpid())) {
      for (const pid_t worker : RunningChildren(spawner)) {
        if (worker != remote::testing::LastWorkerPid()) ready.push_back(worker);
      }
    }
  }
  ASSERT_EQ(ready.size(), 1u);
  ASSERT_EQ(::kill(ready[0], SIGSTOP), 0);
  Drop({second});
  EXPECT_EQ(Names(), (std::vector<std::string>{"first.png", "first_resized.png", "second.png",
                                               "second_resized.png"}));
}

}  // namespace
