// What a parsed resource script says, before anything is laid out in binary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace win32::rc {

// A window class given by its predefined ordinal (Button 0x80 ... ComboBox 0x85) or by name.
struct WindowClass {
  std::uint16_t ordinal = 0;  // 0: use name
  std::u16string name;
};

struct DialogItem {
  std::uint32_t helpId = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t id = 0;
  WindowClass windowClass;
  std::u16string title;
};

struct DialogFont {
  std::uint16_t pointSize = 0;
  std::uint16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t charset = 1;  // DEFAULT_CHARSET, as rc assumes when the script gives none
  std::u16string typeface;
};

struct Dialog {
  std::uint32_t helpId = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::u16string caption;
  std::optional<DialogFont> font;
  std::vector<DialogItem> items;
};

// BITMAP and ICON name a file, relative to the script.
struct FileReference {
  std::string path;
};

struct Resource {
  unsigned type;  // kTypeDialog, kTypeBitmap or kTypeGroupIcon of resource_table.h
  unsigned id;
  std::uint16_t language;
  int line;  // where the resource's statement starts, for errors found later
  std::variant<Dialog, FileReference> content;
};

}  // namespace win32::rc
