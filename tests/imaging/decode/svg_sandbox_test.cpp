// SVG drawn where opening files and sockets is refused, as the decoder worker's sandbox does:
// after PrepareDecoders, a document with text, embedded pictures and references to files and
// URLs opens and draws without one attempt to open anything (any attempt ends the child), and
// text in families whose fonts were not loaded beforehand neither crashes nor hangs when the
// attempt is refused.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/prepare_decoders.h"
#include "tests/imaging/fixtures/decode_test_support.h"

namespace decode_test {
namespace {

#if defined(__x86_64__)

// Refuses opening files, sockets and running programs with `action`.
bool Refuse(std::uint32_t action) {
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (long call : {SYS_open, SYS_openat, SYS_openat2, SYS_creat, SYS_socket, SYS_connect,
                    SYS_execve, SYS_execveat}) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// In a child: the file opened, the filter set, then the decoder opened on it and drawn. Exit
// status 0 when the drawing has dark (text) pixels, 1 when it has none, 2 when it failed.
int DrawUnderFilter(const std::string& path, std::uint32_t action) {
  const pid_t pid = fork();
  if (pid == 0) {
    gdiplus::PrepareDecoders();
    gdiplus::SourceFile file;
    if (gdiplus::SourceFile::Open(path, file) != Ok || !Refuse(action)) _exit(3);
    std::unique_ptr<gdiplus::Decoder> decoder;
    if (gdiplus::OpenDecoderForFile(std::move(file), decoder) != Ok) _exit(2);
    gdiplus::RgbImage image;
    if (test_support::DecodeWhole(*decoder, image, 200, 40) != Ok) _exit(2);
    for (std::uint8_t v : image.pixels) {
      if (v < 64) _exit(0);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const char kHeader[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
    R"(width="200" height="40">)";

TEST(SvgSandbox, PreparedTextAndReferencesOpenNothing) {
  TempDir dir;
  const std::string document =
      std::string(kHeader) +
      R"(<text x="2" y="30" font-family="sans-serif" font-size="30">Wg</text>)"
      R"(<text x="60" y="30" font-family="serif" font-weight="bold" font-size="30">Wg</text>)"
      R"(<text x="120" y="30" font-family="monospace" font-size="30">Wg</text>)"
      R"(<text x="170" y="30" font-size="30" font-style="italic">W</text>)"
      R"(<image width="4" height="4" xlink:href="data:image/png;base64,)"
      R"(iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="/>)"
      R"(<image x="10" width="4" height="4" xlink:href="beside.png"/>)"
      R"(<image x="20" width="4" height="4" xlink:href="http://127.0.0.1:9/x.png"/></svg>)";
  const std::string path = dir.Write("text.svg", Bytes(document.begin(), document.end()));
  EXPECT_EQ(DrawUnderFilter(path, SECCOMP_RET_KILL_PROCESS), 0);
}

TEST(SvgSandbox, TextInFontsNotLoadedBeforehandIsRefusedQuietly) {
  TempDir dir;
  const std::string document =
      std::string(kHeader) +
      R"(<text x="2" y="30" font-family="Nimbus Roman, Hack, Noto Sans CJK JP" font-size="30">Wg)"
      "\xE6\x97\xA5\xE6\x9C\xAC</text>"
      R"(<text x="100" y="30" font-family="Hack, No Such Family" font-style="oblique" )"
      R"(font-weight="900" font-size="30">Wg</text></svg>)";
  const std::string path = dir.Write("fonts.svg", Bytes(document.begin(), document.end()));
  const int outcome = DrawUnderFilter(path, SECCOMP_RET_ERRNO | EACCES);
  EXPECT_TRUE(outcome == 0 || outcome == 1) << "the child ended with " << outcome;
}

#endif

}  // namespace
}  // namespace decode_test
