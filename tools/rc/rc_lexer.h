// Tokens of a resource script: numbers, names, quoted strings and punctuation, with their lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win32::rc {

struct Token {
  enum class Kind { kName, kNumber, kString, kPunct, kEnd };
  Kind kind;
  int line;
  std::string text;      // the name, the string's bytes after escapes, or the punctuation
  std::uint32_t number;  // kNumber only
};

// Splits the whole script; throws RcError on a malformed token. The last token is kEnd.
std::vector<Token> Tokenize(std::string_view source);

}  // namespace win32::rc
