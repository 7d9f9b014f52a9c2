// The one EXIF walker and writer (platform/gdiplus/exif/) and the copy's filter on them: a
// block laid out here is the very one libexif saves of the same fields, and damage in what a
// copy never keeps (a maker note, IFD 1 and its thumbnail, the GPS directory) costs nothing
// of what it keeps.
#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/exif/exif_layout.h"
#include "platform/gdiplus/exif/exif_structure.h"
#include "platform/gdiplus/exif/exif_tags.h"
#include "platform/gdiplus/file/safe_save.h"
#include "platform/gdiplus/metadata/exif_for_copy.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/status_print.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace exif = gdiplus::exif;

struct ExifFree {
  void operator()(ExifData* d) const { exif_data_unref(d); }
};

struct Spec {
  exif::Ifd ifd;
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
};

// Values of every size class: inline, odd and even lengths past four bytes.
Bytes ValueFor(const Spec& spec, std::uint32_t seed) {
  Bytes value(exif::TypeBytes(spec.type) * spec.count);
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<std::uint8_t>(seed + i * 7);
  return value;
}

ExifIfd LibexifIfd(exif::Ifd ifd) {
  return ifd == exif::kIfd0      ? EXIF_IFD_0
         : ifd == exif::kExifIfd ? EXIF_IFD_EXIF
                                 : EXIF_IFD_INTEROPERABILITY;
}

// libexif's save of the same fields, put in the same order.
Bytes LibexifSaved(const std::vector<Spec>& specs, bool bigEndian) {
  std::unique_ptr<ExifData, ExifFree> d(exif_data_new());
  exif_data_unset_option(d.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_unset_option(d.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_set_byte_order(d.get(), bigEndian ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL);
  std::uint32_t seed = 1;
  for (const Spec& spec : specs) {
    const Bytes value = ValueFor(spec, seed++);
    ExifEntry* e = exif_entry_new();
    e->tag = static_cast<ExifTag>(spec.tag);
    e->format = static_cast<ExifFormat>(spec.type);
    e->components = spec.count;
    e->size = static_cast<unsigned>(value.size());
    e->data = static_cast<unsigned char*>(malloc(value.size()));
    std::memcpy(e->data, value.data(), value.size());
    exif_content_add_entry(d->ifd[LibexifIfd(spec.ifd)], e);
    exif_entry_unref(e);
  }
  unsigned char* out = nullptr;
  unsigned size = 0;
  exif_data_save_data(d.get(), &out, &size);
  Bytes block(out + 6, out + size);
  free(out);
  return block;
}

Bytes Laid(const std::vector<Spec>& specs, bool bigEndian) {
  exif::Layout layout(bigEndian);
  std::uint32_t seed = 1;
  for (const Spec& spec : specs) {
    EXPECT_TRUE(
        layout.Put(spec.ifd, exif::Field{spec.tag, spec.type, spec.count, ValueFor(spec, seed++)}));
  }
  return layout.Bytes();
}

TEST(ExifLayout, IsByteForByteWhatLibexifSaves) {
  using exif::kExifIfd;
  using exif::kIfd0;
  using exif::kInteropIfd;
  const std::vector<std::vector<Spec>> cases = {
      {{kIfd0, 0x010F, 2, 9}},
      {{kIfd0, 0x0132, 2, 20},
       {kIfd0, 0x010F, 2, 3},
       {kIfd0, 0x4746, 3, 1},
       {kIfd0, 0x9C9B, 1, 11}},
      {{kIfd0, 0x0110, 2, 5},
       {kExifIfd, 0x9003, 2, 20},
       {kExifIfd, 0x829A, 5, 1},
       {kExifIfd, 0x9286, 7, 13},
       {kExifIfd, 0xA432, 5, 4},
       {kIfd0, 0x011A, 5, 1},
       {kIfd0, 0x0112, 3, 1}},
      {{kIfd0, 0x010F, 2, 4}, {kExifIfd, 0x9204, 10, 1}, {kInteropIfd, 0x0001, 2, 4}},
      // An interoperability directory without an EXIF directory still gets an empty one.
      {{kIfd0, 0x010F, 2, 6}, {kInteropIfd, 0x0002, 7, 4}},
      {{kExifIfd, 0x8827, 3, 3}, {kExifIfd, 0xA002, 4, 1}, {kExifIfd, 0x920A, 5, 1}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (bool big : {false, true}) {
      EXPECT_EQ(Laid(cases[i], big), LibexifSaved(cases[i], big))
          << "case " << i << (big ? " MM" : " II");
    }
  }
}

// The TIFF structure behind ISO-BMFF's offset field, in each form writers and libraries leave.
TEST(ExifItem, TheTiffStructureIsFoundBehindTheOffsetField) {
  const Bytes tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};
  const Bytes jpegHeader = {'E', 'x', 'i', 'f', 0, 0};
  const auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    const char* what;
    Bytes item;
    bool found;
  };
  const Case cases[] = {
      {"offset 0", cat({{0, 0, 0, 0}, tiff}), true},
      {"offset 6, past the JPEG header", cat({{0, 0, 0, 6}, jpegHeader, tiff}), true},
      {"offset 0 at the JPEG header", cat({{0, 0, 0, 0}, jpegHeader, tiff}), true},
      {"the field already read", tiff, true},
      {"the field read, the JPEG header left", cat({jpegHeader, tiff}), true},
      {"an offset past the end", cat({{0, 0, 1, 0}, tiff}), false},
      {"no byte-order mark where the offset points", cat({{0, 0, 0, 2}, tiff}), false},
      {"three bytes", {0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    const exif::Bytes found = exif::AfterOffsetField(c.item);
    EXPECT_EQ(Bytes(found.begin(), found.end()), c.found ? tiff : Bytes{}) << c.what;
  }
}

// ---- blocks put together by hand, with damage where the copy does not look --------------------

void Le16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Le32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put32At(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Raw {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  Bytes value;  // empty: `offset` is written as the value's place
  std::uint32_t offset = 0;
};

Raw Text(std::uint16_t tag, const std::string& text) {
  Bytes value(text.begin(), text.end());
  value.push_back(0);
  return {tag, 2, static_cast<std::uint32_t>(value.size()), value};
}

// A directory at the end of `b` with its long values after it; returns where its next link is.
std::size_t Directory(Bytes& b, const std::vector<Raw>& entries) {
  const std::size_t start = b.size();
  Le16(b, static_cast<std::uint16_t>(entries.size()));
  std::vector<std::size_t> places;
  for (const Raw& e : entries) {
    Le16(b, e.tag);
    Le16(b, e.type);
    Le32(b, e.count);
    places.push_back(b.size());
    Le32(b, e.value.empty() ? e.offset : 0);
  }
  const std::size_t link = b.size();
  Le32(b, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Bytes& v = entries[i].value;
    if (v.empty()) continue;
    if (v.size() <= 4) {
      std::memcpy(b.data() + places[i], v.data(), v.size());
    } else {
      Put32At(b, places[i], static_cast<std::uint32_t>(b.size()));
      b.insert(b.end(), v.begin(), v.end());
      if (b.size() % 2) b.push_back(0);
    }
  }
  (void)start;
  return link;
}

struct Damage {
  const char* what;
  // Adds to a block being built: extra EXIF entries, and what IFD 0's link and GPS pointer say.
  std::vector<Raw> exifExtra;
  bool ifd1 = false;             // an IFD 1 whose thumbnail is 0 bytes long
  std::uint32_t ifd1Offset = 0;  // else where IFD 0's link points (0: nowhere)
  std::uint32_t gpsOffset = 0;   // where a GPS pointer points (0: no pointer)
};

// A camera's block: IFD 0 (make, model, artist, copyright, the EXIF pointer), the EXIF
// directory (dates, exposure), plus the damage.
Bytes CameraBlock(const Damage& damage) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  std::vector<Raw> ifd0 = {Text(0x010F, "Canon"), Text(0x0110, "Canon EOS 600D"),
                           Text(0x013B, "Ann Author"), Text(0x8298, "(c) Ann")};
  ifd0.push_back({exif::kTagExifIfd, 4, 1, {}, 0});
  if (damage.gpsOffset != 0) ifd0.push_back({exif::kTagGpsIfd, 4, 1, {}, damage.gpsOffset});
  const std::size_t ifd0At = b.size();
  const std::size_t link = Directory(b, ifd0);
  // The EXIF pointer is IFD 0's entry at the index of tag 0x8769 (fifth).
  Put32At(b, ifd0At + 2 + 4 * 12 + 8, static_cast<std::uint32_t>(b.size()));
  std::vector<Raw> exifEntries = {Text(0x9003, "2011:06:15 10:20:30"),
                                  {0x829A, 5, 1, {1, 0, 0, 0, 250, 0, 0, 0}}};
  exifEntries.insert(exifEntries.end(), damage.exifExtra.begin(), damage.exifExtra.end());
  Directory(b, exifEntries);
  if (damage.ifd1) {
    Put32At(b, link, static_cast<std::uint32_t>(b.size()));
    // JPEGInterchangeFormat pointing at the end, JPEGInterchangeFormatLength 0.
    Directory(b, {{0x0201, 4, 1, {}, static_cast<std::uint32_t>(b.size())},
                  {0x0202, 4, 1, {0, 0, 0, 0}}});
  } else if (damage.ifd1Offset != 0) {
    Put32At(b, link, damage.ifd1Offset);
  }
  return b;
}

TEST(ExifForCopy, DamageInWhatTheCopyDropsCostsNothing) {
  // A maker note as some cameras' damaged ones look to a parser: a directory count of 9472
  // and nothing behind it, or a value said to lie far past the end.
  const Bytes makerNote = {0x00, 0x25, 0xFF, 0xFF, 0, 0, 0, 0};
  const Damage cases[] = {
      {"a maker note claiming 9472 entries", {{exif::kTagMakerNote, 7, 8, makerNote}}},
      {"a maker note past the end", {{exif::kTagMakerNote, 7, 4000, {}, 0x7FFFFF00}}},
      {"a zero-length maker note", {{exif::kTagMakerNote, 7, 0, {}, 0}}},
      {"IFD 1 with a 0-byte thumbnail", {}, true},
      {"IFD 1 past the end", {}, false, 0x7FFFFFF0},
      {"IFD 1 back at IFD 0", {}, false, 8},
      {"a GPS directory past the end", {}, false, 0, 0x7FFFFFF0},
      {"a GPS directory back at IFD 0", {}, false, 0, 8},
      {"a serial number past the end", {{exif::kTagBodySerialNumber, 2, 4000, {}, 0x7FFFFF00}}},
  };
  const gdiplus::metadata::CopyFacts facts{40, 30, {72, 72}};
  const Bytes clean = gdiplus::metadata::ExifForCopy(CameraBlock({}), facts);
  ASSERT_FALSE(clean.empty());
  const auto kept = exif::ReadStructure(clean);
  ASSERT_TRUE(kept && kept->Sound());
  ASSERT_NE(kept->Find(exif::kIfd0, exif::kTagMake), nullptr);
  ASSERT_NE(kept->Find(exif::kExifIfd, 0x9003), nullptr);
  for (const Damage& damage : cases) {
    EXPECT_EQ(gdiplus::metadata::ExifForCopy(CameraBlock(damage), facts), clean) << damage.what;
  }
}

TEST(ExifForCopy, DamageInWhatTheCopyKeepsLeavesTheBlockOut) {
  const gdiplus::metadata::CopyFacts facts{40, 30, {72, 72}};
  Bytes cutExif = CameraBlock({});
  cutExif.resize(cutExif.size() - 30);  // the EXIF directory's values and the end of its table
  Bytes makeOutside = CameraBlock({});
  Put32At(makeOutside, 8 + 2 + 8, 0x7FFFFF00);  // Make's text said to lie far past the end
  for (const Bytes& block : {cutExif, makeOutside}) {
    EXPECT_TRUE(gdiplus::metadata::ExifForCopy(block, facts).empty());
  }
}

// ---- a TIFF copy writes every field as the block has it ---------------------------------------

// A big-endian camera block with fields whose type libtiff's own table gets wrong (GainControl
// is a SHORT), text with more than one terminator, a Unicode UserComment, rationals in a row,
// the rating and an XP field; each must come back from the TIFF copy with its type, count and
// values (in the copy's byte order).
TEST(TiffRecord, WritesEveryFieldWithItsOwnTypeCountAndValue) {
  exif::Layout source(true);
  const auto text = [](const std::string& t, std::size_t terminators) {
    Bytes b(t.begin(), t.end());
    b.insert(b.end(), terminators, 0);
    return b;
  };
  const std::vector<std::pair<exif::Ifd, exif::Field>> fields = {
      {exif::kIfd0, {exif::kTagMake, 2, 6, text("Canon", 1)}},
      {exif::kIfd0, {exif::kTagRating, 3, 1, {0, 4}}},
      {exif::kIfd0, {exif::kTagXpTitle, 1, 6, {'T', 0, 'i', 0, 0, 0}}},
      {exif::kExifIfd, {0x9003, 2, 21, text("2021:06:15 10:20:30", 2)}},
      {exif::kExifIfd, {0x829A, 5, 1, {0, 0, 0, 1, 0, 0, 0, 250}}},
      {exif::kExifIfd, {0xA407, 3, 1, {0, 1}}},  // GainControl
      {exif::kExifIfd, {0xA432, 5, 2, {0, 0, 0, 28, 0, 0, 0, 10, 0, 0, 0, 56, 0, 0, 0, 10}}},
      {exif::kExifIfd,
       {exif::kTagUserComment, 7, 12, {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 0, 'H', 0, 'i'}}},
  };
  for (const auto& [ifd, field] : fields) ASSERT_TRUE(source.Put(ifd, field));
  // DCF's interoperability directory has no place in a TIFF.
  ASSERT_TRUE(
      source.Put(exif::kInteropIfd, exif::Field{exif::kTagInteropIndex, 2, 4, text("R98", 1)}));
  const Bytes block = source.Bytes();

  test_support::ScratchFolder scratch;
  const std::string path = scratch / "copy.tif";
  gdiplus::RgbImage image{4, 3, Bytes(36, 0x80)};
  const gdiplus::Carried carried{{}, block, {}, {}};
  ASSERT_EQ(gdiplus::SaveSafely(path,
                                [&](gdiplus::ByteSink& sink) {
                                  return gdiplus::EncodeTiff(image, {72, 72}, sink, carried);
                                }),
            Ok);
  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(path, decoder), Ok);
  const Bytes& copied = decoder->info().metadata.exif;
  const auto copy = exif::ReadStructure(copied);
  ASSERT_TRUE(copy && copy->Sound());
  EXPECT_FALSE(copy->directory(exif::kInteropIfd).present);
  const auto original = exif::ReadStructure(block);
  for (const auto& [ifd, field] : fields) {
    const exif::Entry* entry = copy->Find(ifd, field.tag);
    const exif::Entry* from = original->Find(ifd, field.tag);
    ASSERT_NE(entry, nullptr) << std::hex << field.tag;
    EXPECT_EQ(entry->type, field.type) << std::hex << field.tag;
    EXPECT_EQ(entry->count, field.count) << std::hex << field.tag;
    // The IFD 0 text is libtiff's own tag, written with one terminator.
    EXPECT_EQ(exif::InByteOrder(*entry, copy->bigEndian(), true).value,
              exif::InByteOrder(*from, true, true).value)
        << std::hex << field.tag;
  }
}

}  // namespace
