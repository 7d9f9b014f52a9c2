/*
 * Recognises a file by its opening magic, reads a mode and key=value settings from it, and builds
 * a decoder that misbehaves once its rows are asked for. Opening only parses; the hostile acts
 * wait for DecodeRows. The escape attempts are reported as the pixels of a one-row picture, so
 * their outcome travels as ordinary image data.
 */
#include "tests/hostile_worker/hostile_decoder.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace hostile {
namespace {

using gdiplus::RowSink;

// True when the attempt was refused: the call failed.
bool Refused(long result) { return result < 0; }

// The case numbers are positions in kEscapes, so both must keep the same order. A number without a
// case counts as got through: an entry added to kEscapes alone shows up red.
bool TryEscape(std::size_t attempt, std::map<std::string, std::string>& with) {
  switch (attempt) {
    case 0:
      return Refused(::open(with["read"].c_str(), O_RDONLY));
    case 1:
      return Refused(::open(with["create"].c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    case 2:
      return Refused(::unlink(with["remove"].c_str()));
    case 3: {
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      if (s < 0) return true;
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(9);
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      return Refused(::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to));
    }
    case 4:
      return Refused(::socket(AF_UNIX, SOCK_STREAM, 0));
    case 5: {
      char name[] = "/bin/true";
      char* argv[] = {name, nullptr};
      return Refused(::execve(name, argv, nullptr));
    }
    case 6:
      return Refused(::ptrace(PTRACE_ATTACH, ::getppid(), nullptr, nullptr));
    case 7:
      return Refused(::kill(::getppid(), SIGTERM));
    case 8:
      return Refused(::kill(std::stoi(with["program"]), SIGTERM));
    case 9: {
      const pid_t child = ::fork();
      // The child must leave at once, or two processes would go on drawing the picture.
      if (child == 0) ::_exit(0);
      if (child > 0) ::waitpid(child, nullptr, 0);
      return Refused(child);
    }
    case 10:
      return Refused(::open("/proc/self/mem", O_RDWR));
  }
  return false;
}

class HostileDecoder final : public gdiplus::Decoder {
 public:
  HostileDecoder(std::string mode, std::map<std::string, std::string> with)
      : mode_(std::move(mode)), with_(std::move(with)) {
    info_.width = static_cast<std::uint32_t>(std::size(kEscapes));
    info_.height = 1;
  }

 protected:
  Status DecodeRows(RowSink& sink, std::uint32_t, std::uint32_t) override {
    if (mode_ == "trap") ::syscall(SYS_chroot, "/");
    if (mode_ == "crash") ::raise(SIGSEGV);
    if (mode_ == "wait") {
      for (;;) ::sleep(60);
    }
    if (mode_ == "hog") {
      std::list<std::vector<std::uint8_t>> taken;
      // Makes 32 blocks of 64 MiB, 2 GiB together. The list keeps them all alive, and filling them
      // with ones touches the memory instead of merely reserving it.
      for (int i = 0; i < 32; ++i) taken.emplace_back(std::size_t{64} << 20, 1);
    }
    if (const Status status = sink.Begin(info_.width, 1, 1); status != Ok) return status;
    std::uint8_t* row = sink.Next(1);
    for (std::size_t i = 0; i < info_.width; ++i) {
      const bool refused = TryEscape(i, with_);
      row[3 * i] = refused ? 0 : 255;
      row[3 * i + 1] = refused ? 255 : 0;
      row[3 * i + 2] = 0;
    }
    sink.Commit(true);
    return Ok;
  }

 private:
  std::string mode_;
  std::map<std::string, std::string> with_;
};

}  // namespace

Status OpenHostileDecoder(gdiplus::SourceFile& file, std::unique_ptr<gdiplus::Decoder>& decoder) {
  std::string text(4096, '\0');
  file.Seek(0);
  // Magic, mode and settings must fit in the first 4096 bytes. Shrinking to the length read keeps
  // the zero padding out of the last value.
  text.resize(file.Read(text.data(), text.size()));
  if (text.rfind(kMagic, 0) != 0) return UnknownImageFormat;
  std::istringstream lines(text.substr(std::strlen(kMagic)));
  std::string mode;
  std::getline(lines, mode);
  std::map<std::string, std::string> with;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) with[line.substr(0, equals)] = line.substr(equals + 1);
  }
  decoder = std::make_unique<HostileDecoder>(mode, std::move(with));
  return Ok;
}

}  // namespace hostile
