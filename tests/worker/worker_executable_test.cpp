// Which worker executables the program may start: only what no other user can have written.
#include "platform/gdiplus/remote/worker_executable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/support/scratch_folder.h"

namespace {

using gdiplus::remote::TrustedExecutable;

// A group-writable file passes while one writable by everybody does not, so each refusal in the
// table hangs on the bits for others or on a missing execute bit.
TEST(WorkerExecutable, OnlyWhatNoOtherUserCanHaveWrittenIsStarted) {
  struct Case {
    const char* what;
    mode_t file;
    mode_t folder;
    bool trusted;
  };
  // The last two rows differ just in the sticky bit. In a 0777 folder another user could rename
  // the file away and put one in its place; with 01777 only the owner of the file or folder, or
  // root, can.
  const Case cases[] = {
      {"ours, in a folder of ours", 0755, 0755, true},
      {"not executable", 0644, 0755, false},
      {"writable by anyone", 0777, 0755, false},
      {"writable by the user's own group", 0775, 0775, true},
      {"in a folder anyone may change", 0755, 0777, false},
      {"in a sticky folder anyone may add to", 0755, 01777, true},
  };
  for (const Case& c : cases) {
    test_support::ScratchFolder scratch;
    const std::string folder = scratch / "bin";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/velmora-decoder";
    std::ofstream(path) << "#!/bin/sh\n";
    // The modes are set by chmod because the umask is taken off what mkdir and a newly opened file
    // ask for: under 022, 0777 would come out as 0755.
    ASSERT_EQ(::chmod(path.c_str(), c.file), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
    EXPECT_EQ(TrustedExecutable(path), c.trusted) << c.what;
  }
  EXPECT_FALSE(TrustedExecutable("velmora-decoder"));  // a name, not a place
  EXPECT_FALSE(TrustedExecutable("/nonexistent/velmora-decoder"));
}

}  // namespace
