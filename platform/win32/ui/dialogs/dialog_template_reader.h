// Reading a compiled extended dialog template (DLGTEMPLATEEX and its items).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace win32::ui {

// A name-or-ordinal field: 0xFFFF and a number, or a UTF-16 string (empty: none).
struct NameOrOrdinal {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::u16string name;
};

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  int id = 0;
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
};

struct DialogTemplate {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::u16string title;
  bool hasFont = false;
  int pointSize = 0;
  int weight = 0;
  bool italic = false;
  std::u16string typeface;
  std::vector<DialogItemTemplate> items;
};

// Null for anything but a well-formed extended template that lies wholly within the data.
std::optional<DialogTemplate> ReadDialogTemplate(const unsigned char* data, std::size_t size);

}  // namespace win32::ui
