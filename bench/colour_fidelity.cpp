// Colour error of copies as a colour-managed viewer shows them (colour_fidelity.sh):
//   velmora_colour_fidelity make DIR      writes the patch pictures, one per case
//   velmora_colour_fidelity measure DIR   mean and worst CIE76 ΔE of each NAME_resized.EXT
// A case's source holds the format its writer makes under a name whose extension picks the
// copy's format, as a drop does.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/colour_fixtures.h"

namespace cf = colour_fixtures;

namespace {

struct Case {
  const char* name;  // the source's name without its extension
  cf::Space space;
  cf::Bytes (*profile)();
  void (*write)(const std::string&, const cf::Picture&, const cf::Bytes&);
  const char* extension;
};

cf::Bytes Cmyk() { return cf::ReadFile(cf::kCmykProfilePath); }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"p3-jpeg", cf::Space::kRgb, cf::DisplayP3, cf::WriteJpeg, ".jpg"},
      {"p3-jpeg", cf::Space::kRgb, cf::DisplayP3, cf::WriteJpeg, ".png"},
      {"p3-jpeg", cf::Space::kRgb, cf::DisplayP3, cf::WriteJpeg, ".tif"},
      {"p3-jpeg", cf::Space::kRgb, cf::DisplayP3, cf::WriteJpeg, ".gif"},
      {"p3-jpeg", cf::Space::kRgb, cf::DisplayP3, cf::WriteJpeg, ".bmp"},
      {"adobe-jpeg", cf::Space::kRgb, cf::AdobeRgb, cf::WriteJpeg, ".jpg"},
      {"adobe-jpeg", cf::Space::kRgb, cf::AdobeRgb, cf::WriteJpeg, ".png"},
      {"adobe-jpeg", cf::Space::kRgb, cf::AdobeRgb, cf::WriteJpeg, ".tif"},
      {"adobe-jpeg", cf::Space::kRgb, cf::AdobeRgb, cf::WriteJpeg, ".gif"},
      {"adobe-jpeg", cf::Space::kRgb, cf::AdobeRgb, cf::WriteJpeg, ".bmp"},
      {"p3-png", cf::Space::kRgb, cf::DisplayP3, cf::WritePng, ".png"},
      {"p3-tiff", cf::Space::kRgb, cf::DisplayP3, cf::WriteTiff, ".tif"},
      {"p3-bmp", cf::Space::kRgb, cf::DisplayP3, cf::WriteBmpV5, ".bmp"},
      {"cmyk-jpeg", cf::Space::kCmyk, Cmyk, cf::WriteJpeg, ".jpg"},
      {"grey-jpeg", cf::Space::kGrey, cf::Grey18, cf::WriteJpeg, ".jpg"},
  };
  return cases;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s make|measure DIR\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string dir = argv[2];
  for (const Case& c : Cases()) {
    const std::string source = dir + "/" + c.name + c.extension;
    const cf::Bytes icc = c.profile();
    if (mode == "make") {
      c.write(source, cf::PatchPicture(c.space), icc);
      continue;
    }
    const std::string copy = dir + "/" + c.name + "_resized" + c.extension;
    const std::vector<cf::Lab> want = cf::SourceColours(c.space, icc);
    const std::vector<cf::Lab> got = cf::CopyColours(copy, want.size());
    if (got.empty()) {
      std::printf("%-11s into %-4s  no copy\n", c.name, c.extension + 1);
      continue;
    }
    const cf::ColourError error = cf::DeltaE76(want, got);
    std::printf("%-11s into %-4s  mean %5.2f  worst %5.2f  profile in copy: %s\n", c.name,
                c.extension + 1, error.mean, error.worst,
                cf::EmbeddedProfileOf(copy).empty() ? "no" : "yes");
  }
  return 0;
}
