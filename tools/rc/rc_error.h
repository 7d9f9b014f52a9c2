// The one way the resource compiler fails: a message tied to a line of the script.
#pragma once

#include <stdexcept>
#include <string>

namespace win32::rc {

class RcError : public std::runtime_error {
 public:
  RcError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

}  // namespace win32::rc
