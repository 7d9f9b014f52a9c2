// Where the worker executable is: beside the running program (a build tree's own program, or
// one installed beside it), then where the package installs it, then in the build tree it was
// built in. Both fixed places are set when the layer is configured, so that any program
// linking the layer, built here or elsewhere against the build tree's libraries, finds it
// without help.
#pragma once

#include <string>
#include <vector>

namespace gdiplus::remote {

// The places to try, in order; tests may put one of their own first (remote_testing.h).
std::vector<std::string> WorkerExecutables();

// Whether the program may start `path`: an executable regular file of root's or this user's
// that others may not write, in folders of which the same holds (or sticky ones, as /tmp). A build
// tree's path is fixed in every program built from it, and another user who could create that path
// must not get a program of theirs run as this one.
bool TrustedExecutable(const std::string& path);

}  // namespace gdiplus::remote
