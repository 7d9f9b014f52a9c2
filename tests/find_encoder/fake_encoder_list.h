// A stand-in for the imaging library's encoder list, so the lookup can be tried against lists
// the real library never has (none, duplicates, a failing fill).
#pragma once

#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

namespace fake {

struct Encoder {
  std::u16string mimeType;
  CLSID clsid;
};

struct EncoderList {
  std::vector<Encoder> encoders;
  bool reportZeroSize = false;
  bool failFill = false;
  int sizeQueries = 0;
  int fills = 0;
};

// The list the fake library reports; tests set it up before each lookup.
EncoderList& List();

}  // namespace fake
