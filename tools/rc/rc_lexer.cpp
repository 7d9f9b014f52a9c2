/*
 * Splits a resource script into tokens in one forward pass. Run alternates between
 * SkipSpaceAndComments, which moves to the next token's first character, and Next, which picks a
 * reader by that character. They all share one position and one line counter, and each token
 * carries its line so that later errors can point at it. The list closes with a kEnd token, even
 * for an empty script. Text that fits no token throws RcError, so no partial list is returned.
 */
#include "tools/rc/rc_lexer.h"

#include <cctype>

#include "tools/rc/rc_error.h"

namespace win32::rc {
namespace {

class Lexer {
 public:
  explicit Lexer(std::string_view source) : src_(source) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    while (SkipSpaceAndComments()) {
      tokens.push_back(Next());
    }
    tokens.push_back({Token::Kind::kEnd, line_, "end of file", 0});
    return tokens;
  }

 private:
  bool AtEnd() const { return pos_ >= src_.size(); }
  // Past the end this gives a NUL, which matches no token character, so the readers can look ahead
  // without checking bounds.
  char Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0';
  }

  // Returns false at the end of the script.
  bool SkipSpaceAndComments() {
    // A # is reported as a directive only when nothing but spaces and comments stands before it on
    // its line; after a token it is left to Next, which refuses it as an unexpected character.
    bool lineStart = pos_ == 0 || src_[pos_ - 1] == '\n';
    while (!AtEnd()) {
      char c = Peek();
      if (c == '\n') {
        ++line_;
        ++pos_;
        lineStart = true;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '/' && Peek(1) == '/') {
        while (!AtEnd() && Peek() != '\n') ++pos_;
      } else if (c == '/' && Peek(1) == '*') {
        // Kept because line_ moves on inside the comment, and an unterminated one is reported
        // where it opened, not at the end of the script.
        int startLine = line_;
        pos_ += 2;
        while (!AtEnd() && !(Peek() == '*' && Peek(1) == '/')) {
          if (Peek() == '\n') ++line_;
          ++pos_;
        }
        if (AtEnd()) throw RcError(startLine, "unterminated comment");
        pos_ += 2;
      } else if (c == '#' && lineStart) {
        // Only #include "FILE" of the shared header is read (rc_includes.cpp), before this.
        throw RcError(line_,
                      "preprocessor directives other than #include \"FILE\" are not supported");
      } else {
        return true;
      }
    }
    return false;
  }

  // Must be called with a token's first character at pos_, as SkipSpaceAndComments leaves it.
  // Signs are punctuation, so -1 comes out as two tokens, the minus and the number 1.
  Token Next() {
    char c = Peek();
    if (std::isdigit(static_cast<unsigned char>(c))) return Number();
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return Name();
    if (c == '"') return String();
    if (std::string_view(",|(){}+-~&").find(c) != std::string_view::npos) {
      ++pos_;
      return {Token::Kind::kPunct, line_, std::string(1, c), 0};
    }
    throw RcError(line_, std::string("unexpected character '") + c + "'");
  }

  Token Number() {
    std::size_t start = pos_;
    int base = 10;
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
      base = 16;
      pos_ += 2;
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (;; ++pos_, ++digits) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(Peek())));
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (base == 16 && c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        break;
      }
      value = value * base + digit;
      if (value > 0xFFFFFFFFu) throw RcError(line_, "number does not fit in 32 bits");
    }
    // rc accepts C's long and unsigned suffixes; every value here is 32 bits anyway.
    while (Peek() == 'L' || Peek() == 'l' || Peek() == 'U' || Peek() == 'u') ++pos_;
    // Next comes here only on a digit, so no digits means a bare 0x. A letter or underscore right
    // behind the number is refused too, so 12ab does not split into 12 and ab; the message quotes
    // it up to the first bad character, 12a.
    if (digits == 0 || std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') {
      throw RcError(line_,
                    "malformed number '" + std::string(src_.substr(start, pos_ + 1 - start)) + "'");
    }
    // The text keeps prefix and suffix while the value does not: 0x10L is stored with the value
    // 16.
    return {Token::Kind::kNumber, line_, std::string(src_.substr(start, pos_ - start)),
            static_cast<std::uint32_t>(value)};
  }

  Token Name() {
    std::size_t start = pos_;
    while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') ++pos_;
    return {Token::Kind::kName, line_, std::string(src_.substr(start, pos_ - start)), 0};
  }

  Token String() {
    int startLine = line_;
    ++pos_;
    std::string text;
    for (;;) {
      if (AtEnd() || Peek() == '\n') throw RcError(startLine, "unterminated string");
      char c = src_[pos_++];
      if (c == '"') {
        // A quote ends the string unless another follows at once: "a""b" yields a"b as one token.
        if (Peek() != '"') break;
        ++pos_;  // "" is a quote inside the string
        text += '"';
      } else if (c == '\\') {
        text += Escape();
      } else {
        text += c;
      }
    }
    return {Token::Kind::kString, startLine, text, 0};
  }

  char Escape() {
    // At the end of the script the NUL falls through to the default case, so a trailing backslash
    // is an error and not a read past the end.
    char c = AtEnd() ? '\0' : src_[pos_++];
    switch (c) {
      case 'n':
        return '\n';
      case 't':
        return '\t';
      case 'r':
        return '\r';
      case 'a':
        return '\a';
      case '\\':
        return '\\';
      case '"':
        return '"';
      default:
        throw RcError(line_, std::string("unknown escape sequence '\\") + c + "'");
    }
  }

  // A view, not a copy: the script's text must outlive the lexer.
  std::string_view src_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view source) { return Lexer(source).Run(); }

}  // namespace win32::rc
