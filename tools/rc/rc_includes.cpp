/*
 * Reads the headers a script includes, and hands back the script without those lines plus one
 * table of the names they define. ResolveIncludes walks the script line by line: an include line
 * sends ReadHeader through the named file, and other lines are copied as they are. Headers are
 * read in script order into the same table, so a name defined in two of them is caught like one
 * defined twice in a single header. The first fault throws and ends the whole run.
 */
#include "tools/rc/rc_includes.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "tools/rc/rc_error.h"

namespace win32::rc {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// Decimal or 0x hex, as the script's numbers.
std::optional<std::uint32_t> Number(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : -1;
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    // Checked after each digit, so value enters a step with at most 32 bits and the 64-bit product
    // cannot wrap: 4294967295 passes, 4294967296 is refused.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

bool IsName(std::string_view text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

void ReadHeader(const std::filesystem::path& file, int includeLine, Names& names) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RcError(includeLine, "cannot open " + file.filename().string());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  bool inComment = false;
  while (std::getline(lines, raw)) {
    ++number;
    std::string_view line = Trim(raw);
    const auto fault = [&](const std::string& what) {
      // RcError holds a single line number, and here it is that of the script's include line; the
      // header's name and its own line go into the message.
      throw RcError(includeLine,
                    file.filename().string() + ":" + std::to_string(number) + ": " + what);
    };
    if (inComment) {
      if (line.find("*/") == std::string_view::npos) continue;
      line = Trim(line.substr(line.find("*/") + 2));
      inComment = false;
    }
    if (const auto slash = line.find("//"); slash != std::string_view::npos) {
      line = Trim(line.substr(0, slash));
    }
    if (line.substr(0, 2) == "/*") {
      inComment = line.find("*/") == std::string_view::npos;
      continue;
    }
    if (line.empty() || line == "#pragma once") continue;
    if (line.substr(0, 8) != "#define ") fault("only #define NAME NUMBER lines are read here");
    std::string_view rest = Trim(line.substr(8));
    const auto gap = rest.find_first_of(" \t");
    if (gap == std::string_view::npos) fault("a #define without a number");
    const std::string_view name = rest.substr(0, gap);
    const std::optional<std::uint32_t> value = Number(Trim(rest.substr(gap)));
    if (!IsName(name) || !value) fault("expected #define NAME NUMBER");
    // emplace leaves an existing entry alone and reports false, so repeating a name is a fault
    // even when the number is the same.
    if (!names.emplace(std::string(name), *value).second) {
      fault(std::string(name) + " is defined twice");
    }
  }
}

}  // namespace

Resolved ResolveIncludes(std::string_view script, const std::filesystem::path& dir) {
  Resolved resolved;
  int number = 0;
  std::size_t start = 0;
  while (start <= script.size()) {
    // On the last line find gives npos, which min turns into the script's length.
    const std::size_t end = std::min(script.find('\n', start), script.size());
    const std::string_view line = script.substr(start, end - start);
    ++number;
    const std::string_view trimmed = Trim(line);
    // For #include "a.h", 14 characters long, substr(10, 3) gives a.h. An empty name makes 11
    // characters and is not taken as an include; such a line stays in the script.
    if (trimmed.substr(0, 10) == "#include \"" && trimmed.size() > 11 && trimmed.back() == '"') {
      ReadHeader(dir / std::string(trimmed.substr(10, trimmed.size() - 11)), number,
                 resolved.names);
    } else {
      resolved.script.append(line);
    }
    // Stopping before the push_back adds no newline that the script did not have, so both texts
    // have the same number of lines.
    if (end == script.size()) break;
    resolved.script.push_back('\n');
    start = end + 1;
  }
  return resolved;
}

}  // namespace win32::rc
