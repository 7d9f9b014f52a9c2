// Test pictures made by ImageMagick's `convert`, a producer other than ours. Where convert is
// not installed the failure says so, instead of surfacing later as a file that is not there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

// Runs `convert ARGS 'PATH'`: use as EXPECT_TRUE(Convert(...)) or ASSERT_TRUE(Convert(...)).
inline testing::AssertionResult Convert(const std::string& args,
                                        const std::filesystem::path& path) {
  static const bool installed = std::system("command -v convert >/dev/null 2>&1") == 0;
  if (!installed) {
    return testing::AssertionFailure()
           << "ImageMagick's convert is not installed (Debian package imagemagick); it makes "
           << path.filename() << " for this test";
  }
  const std::string command = "convert " + args + " '" + path.string() + "'";
  const int status = std::system(command.c_str());
  if (status != 0) {
    return testing::AssertionFailure() << command << " exited with status " << status;
  }
  return testing::AssertionSuccess();
}

}  // namespace test_support
