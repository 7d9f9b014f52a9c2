/*
 * Turns resource script text into a list of typed resources by recursive descent over a token
 * list. ParseScript tokenizes, swaps header-defined names for their numbers and hands the tokens
 * to a Parser, whose Run loops over the top-level statements. The methods share one cursor, pos_,
 * which only moves forward, so one token of lookahead decides each choice. language_ carries the
 * latest top-level LANGUAGE to the resources after it. Numbers are computed in 32 bits and
 * range-checked where a field is narrower. A fault throws RcError with a line, so no partial list
 * comes back.
 */
#include "tools/rc/rc_parser.h"

#include <array>
#include <cctype>
#include <limits>
#include <set>
#include <utility>

#include "platform/win32/resource_table.h"
#include "tools/rc/rc_constants.h"
#include "tools/rc/rc_error.h"
#include "tools/rc/rc_lexer.h"
#include "tools/rc/utf16.h"

namespace win32::rc {
namespace {

// The language rc assumes before any LANGUAGE statement: English (United States).
constexpr std::uint16_t kDefaultLanguage = 0x0409;
constexpr std::uint32_t kDefaultDialogStyle = kWsPopup | kWsBorder | kWsSysMenu;

// The control statements other than CONTROL: each is CONTROL with a fixed class and default
// style, which the statement's own style expression extends or (with NOT) trims.
struct ControlStatement {
  std::string_view keyword;
  bool hasText;
  std::uint16_t classOrdinal;
  std::uint32_t defaultStyle;
};

constexpr std::uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82;

constexpr std::array kControlStatements = {
    ControlStatement{"DEFPUSHBUTTON", true, kButton, 0x0001 | kWsTabStop},
    ControlStatement{"PUSHBUTTON", true, kButton, 0x0000 | kWsTabStop},
    ControlStatement{"LTEXT", true, kStatic, 0x0000 | kWsGroup},
    ControlStatement{"CTEXT", true, kStatic, 0x0001 | kWsGroup},
    ControlStatement{"RTEXT", true, kStatic, 0x0002 | kWsGroup},
    ControlStatement{"EDITTEXT", false, kEdit, 0x0000 | kWsBorder | kWsTabStop},
};

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 6> kPredefinedClasses = {{
    {"BUTTON", kButton},
    {"EDIT", kEdit},
    {"STATIC", kStatic},
    {"LISTBOX", 0x83},
    {"SCROLLBAR", 0x84},
    {"COMBOBOX", 0x85},
}};

// Memory attributes are accepted for compatibility; they mean nothing to a resource table.
constexpr std::array<std::string_view, 9> kMemoryFlags = {"DISCARDABLE", "MOVEABLE", "FIXED",
                                                          "PURE",        "IMPURE",   "PRELOAD",
                                                          "LOADONCALL",  "SHARED",   "NONSHARED"};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // toupper is undefined for negative values, which a plain char can hold for bytes of 0x80 and
    // up, hence the casts.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string Describe(const Token& token) {
  if (token.kind == Token::Kind::kEnd) return "end of file";
  if (token.kind == Token::Kind::kString) return "\"" + token.text + "\"";
  return "'" + token.text + "'";
}

class Parser {
 public:
  // The list must end in a kEnd token, since the cursor relies on it to stop.
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::vector<Resource> Run() {
    std::vector<Resource> resources;
    // Keyed by type and id without the language, so a bitmap and an icon may both be 109, but two
    // bitmaps numbered 109 clash even in different languages.
    std::set<std::pair<unsigned, unsigned>> seen;
    while (Peek().kind != Token::Kind::kEnd) {
      if (AcceptKeyword("LANGUAGE")) {
        language_ = ParseLanguage();
        continue;
      }
      Resource resource = ParseResource();
      if (!seen.insert({resource.type, resource.id}).second) {
        throw RcError(resource.line,
                      "resource " + std::to_string(resource.id) + " of this type is defined twice");
      }
      resources.push_back(std::move(resource));
    }
    return resources;
  }

 private:
  const Token& Peek() const { return tokens_[pos_]; }
  const Token& Next() {
    const Token& token = tokens_[pos_];
    // The cursor stays on kEnd, so reading past the last statement returns kEnd again instead of
    // leaving the vector.
    if (token.kind != Token::Kind::kEnd) ++pos_;
    return token;
  }
  // Marked noreturn so that methods ending in a call to it need no return value after it.
  [[noreturn]] void Fail(const Token& at, const std::string& message) const {
    throw RcError(at.line, message);
  }

  bool IsKeyword(const Token& token, std::string_view keyword) const {
    return token.kind == Token::Kind::kName && EqualsIgnoringCase(token.text, keyword);
  }
  bool AcceptKeyword(std::string_view keyword) {
    if (!IsKeyword(Peek(), keyword)) return false;
    Next();
    return true;
  }
  bool IsPunct(const Token& token, char c) const {
    return token.kind == Token::Kind::kPunct && token.text[0] == c;
  }
  bool AcceptPunct(char c) {
    if (!IsPunct(Peek(), c)) return false;
    Next();
    return true;
  }
  void ExpectPunct(char c) {
    if (!AcceptPunct(c))
      Fail(Peek(), std::string("expected '") + c + "', found " + Describe(Peek()));
  }
  bool AcceptBlockClose() { return AcceptKeyword("END") || AcceptPunct('}'); }

  Resource ParseResource() {
    const Token& idToken = Next();
    if (idToken.kind != Token::Kind::kNumber) {
      Fail(idToken, "expected a numeric resource id, found " + Describe(idToken));
    }
    if (idToken.number == 0 || idToken.number > 0xFFFF) {
      Fail(idToken, "resource id " + idToken.text + " is outside 1-65535");
    }
    const Token& typeToken = Next();
    // Type 0 is a placeholder: each branch below sets the real type or fails.
    Resource resource{0, idToken.number, language_, idToken.line, FileReference{}};
    if (IsKeyword(typeToken, "DIALOGEX")) {
      resource.type = resources::kTypeDialog;
      // The language goes in by reference, so a LANGUAGE option inside the dialog changes this
      // resource alone and leaves language_ as it was.
      resource.content = ParseDialog(resource.language);
    } else if (IsKeyword(typeToken, "BITMAP")) {
      resource.type = resources::kTypeBitmap;
      resource.content = ParseFileReference();
    } else if (IsKeyword(typeToken, "ICON")) {
      // The table keeps the whole .ico file, under the group-icon type.
      resource.type = resources::kTypeGroupIcon;
      resource.content = ParseFileReference();
    } else {
      Fail(typeToken, "unsupported resource type " + Describe(typeToken));
    }
    return resource;
  }

  void SkipMemoryFlags() {
    // Each pass takes at most one flag, because skipped short-circuits the calls after a match;
    // passes repeat until one takes none, so flags may come in any order and number.
    for (bool skipped = true; skipped;) {
      skipped = false;
      for (std::string_view flag : kMemoryFlags) skipped = skipped || AcceptKeyword(flag);
    }
  }

  FileReference ParseFileReference() {
    SkipMemoryFlags();
    return FileReference{ParseByteString()};
  }

  std::uint16_t ParseLanguage() {
    // Kept so that a range error points at the start of the values although the cursor has moved
    // on; the reference stays valid because tokens_ does not change during parsing.
    const Token& at = Peek();
    std::uint32_t primary = ParseExpression();
    ExpectPunct(',');
    std::uint32_t sub = ParseExpression();
    if (primary > 0x3FF || sub > 0x3F) Fail(at, "language id out of range");
    // The primary language takes the low 10 bits and the sublanguage the 6 above: 9 and 1 give (1
    // << 10) | 9 = 0x0409.
    return static_cast<std::uint16_t>((sub << 10) | primary);
  }

  Dialog ParseDialog(std::uint16_t& language) {
    SkipMemoryFlags();
    Dialog dialog;
    int blockStart = 0;
    ParseRect(dialog.x, dialog.y, dialog.cx, dialog.cy);
    if (AcceptPunct(',')) dialog.helpId = ParseExpression();

    bool styleGiven = false;
    bool captionGiven = false;
    // Options may come in any order and may repeat, the last one winning, until the block opens.
    for (;;) {
      const Token& option = Next();
      if (IsKeyword(option, "BEGIN") || IsPunct(option, '{')) {
        blockStart = option.line;
        break;
      }
      if (IsKeyword(option, "STYLE")) {
        dialog.style = ParseStyle(0);
        styleGiven = true;
      } else if (IsKeyword(option, "EXSTYLE")) {
        dialog.exStyle = ParseExpression();
      } else if (IsKeyword(option, "CAPTION")) {
        dialog.caption = ParseText();
        captionGiven = true;
      } else if (IsKeyword(option, "FONT")) {
        dialog.font = ParseFont();
      } else if (IsKeyword(option, "LANGUAGE")) {
        language = ParseLanguage();
      } else {
        Fail(option, "expected a DIALOGEX option or BEGIN, found " + Describe(option));
      }
    }
    // As rc does: STYLE replaces the default, and CAPTION and FONT imply their styles.
    if (!styleGiven) dialog.style = kDefaultDialogStyle;
    // ORed in after the loop, because a STYLE that came after CAPTION or FONT would otherwise
    // overwrite the implied bits.
    if (captionGiven) dialog.style |= kWsCaption;
    if (dialog.font) dialog.style |= kDsSetFont;

    while (!AcceptBlockClose()) {
      // Reports a missing END at the line that opened the block, which is more use than the end of
      // the file.
      if (Peek().kind == Token::Kind::kEnd) throw RcError(blockStart, "BEGIN without END");
      dialog.items.push_back(ParseControl());
      // The item count is a 16-bit field in the dialog template.
      if (dialog.items.size() > 0xFFFF) Fail(Peek(), "too many dialog items");
    }
    return dialog;
  }

  DialogFont ParseFont() {
    DialogFont font;
    font.pointSize = ParseWord();
    ExpectPunct(',');
    font.typeface = ParseText();
    // Weight, italic and charset are optional from the right: each needs the one before it, and
    // those left out keep DialogFont's defaults.
    if (AcceptPunct(',')) {
      font.weight = ParseWord();
      if (AcceptPunct(',')) {
        font.italic = ParseByte();
        if (AcceptPunct(',')) font.charset = ParseByte();
      }
    }
    return font;
  }

  DialogItem ParseControl() {
    const Token& keyword = Next();
    // CONTROL has its own method because it names its class and puts the style before the
    // position.
    if (IsKeyword(keyword, "CONTROL")) return ParseGenericControl();
    for (const ControlStatement& statement : kControlStatements) {
      if (IsKeyword(keyword, statement.keyword)) return ParseControlStatement(statement);
    }
    Fail(keyword, "expected a control statement or END, found " + Describe(keyword));
  }

  // CONTROL text, id, class, style, x, y, cx, cy [, exStyle [, helpId]]
  DialogItem ParseGenericControl() {
    DialogItem item;
    item.title = ParseText();
    ExpectPunct(',');
    item.id = ParseExpression();
    ExpectPunct(',');
    item.windowClass = ParseWindowClass();
    ExpectPunct(',');
    item.style = ParseStyle(kWsChild | kWsVisible);
    ExpectPunct(',');
    ParseRect(item.x, item.y, item.cx, item.cy);
    ParseOptionalTail(item);
    return item;
  }

  // KEYWORD [text,] id, x, y, cx, cy [, style [, exStyle [, helpId]]]
  DialogItem ParseControlStatement(const ControlStatement& statement) {
    DialogItem item;
    if (statement.hasText) {
      item.title = ParseText();
      ExpectPunct(',');
    }
    item.id = ParseExpression();
    ExpectPunct(',');
    ParseRect(item.x, item.y, item.cx, item.cy);
    item.windowClass.ordinal = statement.classOrdinal;
    std::uint32_t base = kWsChild | kWsVisible | statement.defaultStyle;
    // Without a comma the style is the base alone, and the tail call below returns at once for
    // want of the same comma.
    item.style = AcceptPunct(',') ? ParseStyle(base) : base;
    ParseOptionalTail(item);
    return item;
  }

  void ParseOptionalTail(DialogItem& item) {
    if (!AcceptPunct(',')) return;
    item.exStyle = ParseExpression();
    if (AcceptPunct(',')) item.helpId = ParseExpression();
  }

  WindowClass ParseWindowClass() {
    const Token& token = Next();
    if (token.kind != Token::Kind::kString && token.kind != Token::Kind::kName) {
      Fail(token, "expected a window class, found " + Describe(token));
    }
    WindowClass windowClass;
    for (const auto& [name, ordinal] : kPredefinedClasses) {
      // Quoted and bare spellings both match, so "Button" and BUTTON give 0x80.
      if (EqualsIgnoringCase(token.text, name)) windowClass.ordinal = ordinal;
    }
    // Ordinal 0 means nothing matched. Only a quoted string may then name a custom class; a bare
    // word is an error.
    if (windowClass.ordinal == 0) {
      if (token.kind != Token::Kind::kString)
        Fail(token, "unknown window class " + Describe(token));
      windowClass.name = ToUtf16(token);
    }
    return windowClass;
  }

  void ParseRect(std::int16_t& x, std::int16_t& y, std::int16_t& cx, std::int16_t& cy) {
    x = ParseShort();
    ExpectPunct(',');
    y = ParseShort();
    ExpectPunct(',');
    cx = ParseShort();
    ExpectPunct(',');
    cy = ParseShort();
  }

  // Style: terms joined by |, each ORed into the default in turn, or cleared from it by NOT.
  std::uint32_t ParseStyle(std::uint32_t base) {
    std::uint32_t style = base;
    do {
      // Terms apply left to right: from a base of 0x5, NOT 0x1 | 0x2 gives 0x4 and then 0x6.
      // ParseArithmetic stops before the |, which keeps a NOT to its own term.
      if (AcceptKeyword("NOT")) {
        style &= ~ParseArithmetic();
      } else {
        style |= ParseArithmetic();
      }
    } while (AcceptPunct('|'));
    return style;
  }

  std::uint32_t ParseExpression() {
    std::uint32_t value = ParseArithmetic();
    while (AcceptPunct('|')) value |= ParseArithmetic();
    return value;
  }

  // Arithmetic wraps modulo 2^32, as rc's does.
  std::uint32_t ParseArithmetic() {
    // The three operators share one precedence and group to the left: 1 + 6 & 4 is (1 + 6) & 4 =
    // 4. The | is left to the callers.
    std::uint32_t value = ParseUnary();
    for (;;) {
      if (AcceptPunct('+')) {
        value += ParseUnary();
      } else if (AcceptPunct('-')) {
        value -= ParseUnary();
      } else if (AcceptPunct('&')) {
        value &= ParseUnary();
      } else {
        return value;
      }
    }
  }

  std::uint32_t ParseUnary() {
    // Binds to its operand only, so -1 + 2 is 1. A negative is held as its two's complement: -10
    // becomes 0xFFFFFFF6.
    if (AcceptPunct('-')) return 0u - ParseUnary();
    if (AcceptPunct('~')) return ~ParseUnary();
    if (AcceptPunct('(')) {
      // Brackets restart at the lowest precedence, so | works inside them.
      std::uint32_t value = ParseExpression();
      ExpectPunct(')');
      return value;
    }
    const Token& token = Next();
    if (token.kind == Token::Kind::kNumber) return token.number;
    if (token.kind == Token::Kind::kName) {
      if (auto value = LookUpConstant(token.text)) return *value;
      Fail(token, "unknown constant " + Describe(token));
    }
    Fail(token, "expected a number, found " + Describe(token));
  }

  std::int16_t ParseShort() {
    const Token& at = Peek();
    // The cast gives wrapped values their sign back: 0xFFFFFFF6 becomes -10 and passes, while
    // 0xFFFF stays 65535 and fails.
    auto value = static_cast<std::int32_t>(ParseExpression());
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
      Fail(at, "coordinate " + std::to_string(value) + " does not fit in 16 bits");
    }
    return static_cast<std::int16_t>(value);
  }
  std::uint16_t ParseWord() {
    const Token& at = Peek();
    std::uint32_t value = ParseExpression();
    // A negative value has wrapped to a large one, so -1 arrives as 4294967295 and is refused too.
    if (value > 0xFFFF) Fail(at, "value " + std::to_string(value) + " does not fit in 16 bits");
    return static_cast<std::uint16_t>(value);
  }
  std::uint8_t ParseByte() {
    const Token& at = Peek();
    std::uint32_t value = ParseExpression();
    if (value > 0xFF) Fail(at, "value " + std::to_string(value) + " does not fit in 8 bits");
    return static_cast<std::uint8_t>(value);
  }

  // Returns the bytes unconverted, for use as a file path; ParseText is the counterpart that
  // converts to UTF-16.
  std::string ParseByteString() {
    const Token& token = Next();
    if (token.kind != Token::Kind::kString)
      Fail(token, "expected a string, found " + Describe(token));
    return token.text;
  }
  std::u16string ParseText() {
    const Token& token = Next();
    if (token.kind != Token::Kind::kString)
      Fail(token, "expected a string, found " + Describe(token));
    return ToUtf16(token);
  }
  std::u16string ToUtf16(const Token& token) const {
    auto text = Utf8ToUtf16(token.text);
    if (!text) Fail(token, "string is not valid UTF-8");
    return *text;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  std::uint16_t language_ = kDefaultLanguage;
};

}  // namespace

std::vector<Resource> ParseScript(std::string_view source, const Names& names) {
  std::vector<Token> tokens = Tokenize(source);
  for (Token& token : tokens) {
    // Only bare names are replaced, so a defined name inside a quoted string stays as text.
    if (token.kind != Token::Kind::kName) continue;
    if (const auto it = names.find(token.text); it != names.end()) {
      // The text is kept, so an error can still show the name. As names are swapped before any
      // keyword is looked for, a defined name hides a keyword spelt the same.
      token.kind = Token::Kind::kNumber;
      token.number = it->second;
    }
  }
  return Parser(std::move(tokens)).Run();
}

}  // namespace win32::rc
