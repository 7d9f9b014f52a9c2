// The photo's own record through the whole single-file path: sources in JPEG, PNG and TIFF with
// every field set are resized into JPEG, PNG and TIFF copies, and each copy's EXIF (read with
// libexif), XMP (read with Exempi) and IPTC are checked field by field: kept, left out, or
// made to describe the copy. Hostile blocks give a copy that is the very one of the same
// picture without them.
#include <exempi/xmp.h>
#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/image_resize.h"
#include "imaging/imaging_library.h"
#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/file/safe_save.h"
#include "resize/output_plan.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/status_print.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// ---- the source's record ------------------------------------------------------------------

struct ExifFree {
  // Drops the one reference exif_data_new gave; as nobody else holds one, this frees the block
  // with its entries and thumbnail.
  void operator()(ExifData* d) const { exif_data_unref(d); }
};
using ExifPtr = std::unique_ptr<ExifData, ExifFree>;

// Fills an entry by hand, so that any tag, format and count can go into any directory. The
// caller's bytes must already be in the block's byte order and hold format size times components:
// three rationals make 8 * 3 = 24 bytes.
void Add(ExifData* d, ExifIfd ifd, ExifTag tag, ExifFormat format, const void* bytes,
         unsigned components) {
  ExifEntry* e = exif_entry_new();
  e->tag = tag;
  e->format = format;
  e->components = components;
  e->size = exif_format_get_size(format) * components;
  // libexif frees an entry's data itself with its default allocator, which is malloc and free, so
  // memory from new[] would not do here.
  e->data = static_cast<unsigned char*>(malloc(e->size));
  std::memcpy(e->data, bytes, e->size);
  exif_content_add_entry(d->ifd[ifd], e);
  // The directory took its own reference when the entry was added. Giving up ours leaves the
  // directory as sole owner; without this the entry would outlive the ExifData.
  exif_entry_unref(e);
}

void AddText(ExifData* d, ExifIfd ifd, ExifTag tag, const char* text) {
  // An EXIF ASCII count includes the closing NUL, so "N" goes in as two components.
  Add(d, ifd, tag, EXIF_FORMAT_ASCII, text, static_cast<unsigned>(std::strlen(text) + 1));
}

// The value is encoded in the order the block has at the time of the call, so one list of fields
// serves both little-endian and big-endian blocks. AddLong and AddRationals do the same.
void AddShort(ExifData* d, ExifIfd ifd, ExifTag tag, std::uint16_t value) {
  unsigned char b[2];
  exif_set_short(b, exif_data_get_byte_order(d), value);
  Add(d, ifd, tag, EXIF_FORMAT_SHORT, b, 1);
}

void AddLong(ExifData* d, ExifIfd ifd, ExifTag tag, std::uint32_t value) {
  unsigned char b[4];
  exif_set_long(b, exif_data_get_byte_order(d), value);
  Add(d, ifd, tag, EXIF_FORMAT_LONG, b, 1);
}

void AddRationals(ExifData* d, ExifIfd ifd, ExifTag tag, std::vector<ExifRational> values) {
  // Eight bytes for each rational, a 32-bit numerator and then a 32-bit denominator: {28, 10} is
  // the f-number 2.8.
  std::vector<unsigned char> b(values.size() * 8);
  for (std::size_t i = 0; i < values.size(); ++i) {
    exif_set_rational(b.data() + i * 8, exif_data_get_byte_order(d), values[i]);
  }
  Add(d, ifd, tag, EXIF_FORMAT_RATIONAL, b.data(), static_cast<unsigned>(values.size()));
}

// Serializes the entries into a block that starts at the TIFF header ("II" or "MM"), the form a
// Record holds; ExifFields puts the six bytes back before it parses. The buffer comes from libexif
// and is the caller's to free.
Bytes Saved(ExifData* d) {
  unsigned char* out = nullptr;
  unsigned size = 0;
  exif_data_save_data(d, &out, &size);
  Bytes block(out + 6, out + size);  // without "Exif\0\0"
  free(out);
  return block;
}

// Cast from its number; libexif gives it no name when ExifFields asks, so it shows up there as
// "0:0x4746".
constexpr ExifTag kRating = static_cast<ExifTag>(0x4746);

// A camera's block with every kind of field: the record, the GPS position, a thumbnail, maker
// notes and a serial number; turned (orientation 6) and sized for the source.
Bytes FullExif(ExifByteOrder order) {
  ExifPtr d(exif_data_new());
  // With this option on, libexif may add, drop or convert entries to suit the EXIF specification.
  // Off, the block holds just what is put in below.
  exif_data_unset_option(d.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_byte_order(d.get(), order);
  ExifData* x = d.get();
  AddText(x, EXIF_IFD_0, EXIF_TAG_MAKE, "TestMake");
  AddText(x, EXIF_IFD_0, EXIF_TAG_MODEL, "Test Model");
  AddText(x, EXIF_IFD_0, EXIF_TAG_ARTIST, "Ann Author");
  AddText(x, EXIF_IFD_0, EXIF_TAG_COPYRIGHT, "(c) Ann");
  AddText(x, EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION, "A caption");
  AddText(x, EXIF_IFD_0, EXIF_TAG_SOFTWARE, "Some Editor 1.0");
  // 6 asks for a quarter turn, which swaps the sides of the 120 x 80 picture. FullRecordTest
  // counts on it for the size it expects.
  AddShort(x, EXIF_IFD_0, EXIF_TAG_ORIENTATION, 6);
  AddShort(x, EXIF_IFD_0, kRating, 4);
  // Deliberately not the 72 that WriteSource gives the file itself, so a copy shows which of the
  // two resolutions it took.
  AddRationals(x, EXIF_IFD_0, EXIF_TAG_X_RESOLUTION, {{300, 1}});
  AddRationals(x, EXIF_IFD_0, EXIF_TAG_Y_RESOLUTION, {{300, 1}});
  AddShort(x, EXIF_IFD_0, EXIF_TAG_RESOLUTION_UNIT, 2);
  AddText(x, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "2021:06:15 10:20:30");
  AddText(x, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED, "2021:06:15 10:20:31");
  AddText(x, EXIF_IFD_EXIF, EXIF_TAG_OFFSET_TIME_ORIGINAL, "+02:00");
  AddText(x, EXIF_IFD_EXIF, EXIF_TAG_SUB_SEC_TIME_ORIGINAL, "123");
  AddRationals(x, EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, {{1, 250}});
  AddRationals(x, EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, {{28, 10}});
  AddRationals(x, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, {{50, 1}});
  AddText(x, EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL, "Lens 50mm");
  AddText(x, EXIF_IFD_EXIF, EXIF_TAG_BODY_SERIAL_NUMBER, "SN-4711");
  // The size of Picture(). No copy in a 64 x 64 box has these sides, so a value carried over
  // unchanged is caught.
  AddLong(x, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, 120);
  AddLong(x, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, 80);
  const char makerNote[] = "TestMaker\0\x01\x02\x03 serial 4711";
  // sizeof, not strlen: the note has a NUL in the middle, and a string length would cut it off
  // after "TestMaker".
  Add(x, EXIF_IFD_EXIF, EXIF_TAG_MAKER_NOTE, EXIF_FORMAT_UNDEFINED, makerNote, sizeof makerNote);
  // GPS tags reuse numbers that mean something else in other directories, so it is the directory
  // passed here that makes this a latitude reference. ExifFields looks names up by directory for
  // the same reason.
  AddText(x, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF), "N");
  AddRationals(x, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE),
               {{48, 1}, {51, 1}, {24, 1}});
  // The thumbnail: any bytes do, it is only ever carried or not.
  static const unsigned char kThumb[] = {0xFF, 0xD8, 0xFF, 0xD9};
  // Allocated with malloc because the ExifData owns it from here on and frees it with its last
  // reference.
  x->data = static_cast<unsigned char*>(malloc(sizeof kThumb));
  std::memcpy(x->data, kThumb, sizeof kThumb);
  x->size = sizeof kThumb;
  return Saved(x);
}

// Wraps property elements in a complete packet. The text goes in unescaped, so it must be
// well-formed XML, and it may use only the prefixes declared here; a fragment with another prefix
// needs its namespace added to the list.
std::string Packet(const std::string& description) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
         "xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\" "
         "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
         "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
         "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
         "xmlns:Iptc4xmpExt=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\">" +
         description + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"r\"?>";
}

// The position at two depths: as properties of the photo, and inside a LocationShown structure
// next to a city name. The tests want the coordinates gone from both while the city stays, so
// neither a top-level sweep nor dropping the whole structure passes.
const char kGpsProperties[] =
    "<exif:GPSLatitude>48,51.4N</exif:GPSLatitude>"
    "<exif:GPSLongitude>2,21.1E</exif:GPSLongitude>"
    "<exif:GPSAltitude>35/1</exif:GPSAltitude>"
    "<Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
    "<Iptc4xmpExt:City>Paris</Iptc4xmpExt:City>"
    "<exif:GPSLatitude>48,51.4N</exif:GPSLatitude>"
    "</rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>";

// The date agrees with FullExif's date, fraction "123" and offset "+02:00", so both blocks tell
// one story. Width 120 and orientation 6 describe the source and must read differently in the
// copy.
Bytes FullXmp() {
  const std::string packet = Packet(
      std::string("<dc:creator><rdf:Seq><rdf:li>Ann Author</rdf:li></rdf:Seq></dc:creator>"
                  "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Title</rdf:li></rdf:Alt>"
                  "</dc:title>"
                  "<dc:subject><rdf:Bag><rdf:li>kw1</rdf:li><rdf:li>kw2</rdf:li></rdf:Bag>"
                  "</dc:subject>"
                  "<xmp:Rating>4</xmp:Rating>"
                  "<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\">"
                  "<xmpGImg:image>/9j/4AAQ</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>"
                  "<photoshop:City>Paris</photoshop:City>"
                  "<exif:DateTimeOriginal>2021-06-15T10:20:30.123+02:00</exif:DateTimeOriginal>"
                  "<exif:PixelXDimension>120</exif:PixelXDimension>"
                  "<tiff:ImageWidth>120</tiff:ImageWidth>"
                  "<tiff:Orientation>6</tiff:Orientation>") +
      kGpsProperties);
  return Bytes(packet.begin(), packet.end());
}

// A dataset: 0x1C, record, number, a 16-bit length, the value.
void Dataset(Bytes& out, std::uint8_t record, std::uint8_t number, const std::string& value) {
  // High byte of the length first. "Paris" as dataset 90 of record 2 becomes 1C 02 5A 00 05 and
  // five letters. Values must stay below 32768 bytes, since IPTC uses the top bit of the length to
  // mark an extended one.
  out.insert(out.end(), {0x1C, record, number, static_cast<std::uint8_t>(value.size() >> 8),
                         static_cast<std::uint8_t>(value.size())});
  out.insert(out.end(), value.begin(), value.end());
}

// Covers a repeated dataset (25, twice, both to be kept), single text values, and dataset 202,
// which the copy must lose.
Bytes FullIptc() {
  Bytes iptc;
  // The explicit length matters: the literal starts with a NUL, and without the 2 the string would
  // be empty.
  Dataset(iptc, 2, 0, std::string("\x00\x04", 2));  // record version
  Dataset(iptc, 2, 25, "kw1");
  Dataset(iptc, 2, 25, "kw2");
  Dataset(iptc, 2, 80, "Ann");
  Dataset(iptc, 2, 90, "Paris");
  Dataset(iptc, 2, 116, "(c) Ann");
  Dataset(iptc, 2, 120, "IPTC caption");
  Dataset(iptc, 2, 202, "old preview");
  return iptc;
}

// ---- writing sources, reading copies --------------------------------------------------------

gdiplus::RgbImage Picture() {
  gdiplus::RgbImage image{120, 80, {}};
  image.pixels.resize(image.stride() * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // The cast wraps modulo 256: byte 200 is 200 * 7 / 5 = 280, stored as 24. The pattern is the
    // same on every call, which the byte-for-byte comparisons of two copies rest on.
    image.pixels[i] = static_cast<std::uint8_t>(i * 7 / 5);
  }
  return image;
}

// The three blocks without any container framing, EXIF starting at its TIFF header. An empty
// vector means the source has no such block, so Record{} is a plain picture.
struct Record {
  Bytes exif, xmp, iptc;
};

using Encode = Status (*)(const gdiplus::RgbImage&, gdiplus::Resolution, gdiplus::ByteSink&,
                          const gdiplus::Carried&);

// Writes Picture() with the given blocks at 72 dpi. The function returns void because ASSERT_EQ
// needs that; a failed save is fatal to this helper alone, and control goes back to the calling
// test.
void WriteSource(const std::string& path, Encode encode, const Record& record) {
  const gdiplus::RgbImage image = Picture();
  const gdiplus::Carried carried{{}, record.exif, record.xmp, record.iptc};
  ASSERT_EQ(gdiplus::SaveSafely(path,
                                [&](gdiplus::ByteSink& sink) {
                                  return encode(image, {72, 72}, sink, carried);
                                }),
            Ok);
}

struct Copy {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  gdiplus::SourceMetadata metadata;
};

// Our own decoders find the blocks (their readers are what every source goes through).
Copy ReadCopy(const std::string& path) {
  // The blocks are taken straight after opening, without decoding a pixel, so they must have been
  // found by then. They are returned by value because the decoder ends with this function. If
  // opening fails, the test is marked failed and the caller gets a 0 x 0 copy with no blocks.
  std::unique_ptr<gdiplus::Decoder> decoder;
  EXPECT_EQ(gdiplus::OpenDecoder(path, decoder), Ok) << path;
  if (!decoder) return {};
  return {decoder->info().width, decoder->info().height, decoder->info().metadata};
}

// "IFD:Name" = value as libexif words it, for every entry; "thumbnail" when IFD 1 has one.
std::map<std::string, std::string> ExifFields(const Bytes& exif) {
  std::map<std::string, std::string> fields;
  // No block gives an empty map, so a test can count on absence without a special case.
  if (exif.empty()) return fields;
  Bytes marker = {'E', 'x', 'i', 'f', 0, 0};
  marker.insert(marker.end(), exif.begin(), exif.end());
  ExifPtr d(exif_data_new());
  // By default libexif skips tags it does not know while loading, and the rating would be missing
  // from the map whether or not the copy has it.
  exif_data_unset_option(d.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_load_data(d.get(), marker.data(), static_cast<unsigned>(marker.size()));
  for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd) {
    const ExifContent* content = d->ifd[ifd];
    for (unsigned i = 0; i < content->count; ++i) {
      ExifEntry* e = content->entries[i];
      // Null for a tag libexif does not know in this directory; the key then falls back to the
      // number in hex, six characters and a NUL in the eight of the buffer.
      const char* name = exif_tag_get_name_in_ifd(e->tag, static_cast<ExifIfd>(ifd));
      char value[256] = {};
      // Gives libexif's wording rather than the raw value: 28/10 reads "f/2.8" and orientation 1
      // reads "Top-left". Expected values in the tests are written that way.
      exif_entry_get_value(e, value, sizeof value);
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%04x", e->tag);
      fields[std::string(exif_ifd_get_name(static_cast<ExifIfd>(ifd))) + ":" +
             (name != nullptr ? name : hex)] = value;
    }
  }
  if (d->data != nullptr) fields["thumbnail"] = "yes";
  return fields;
}

struct XmpFree {
  void operator()(XmpPtr x) const { xmp_free(x); }
};

// The value at `path` in `ns`, or "(none)".
std::string XmpField(const Bytes& xmp, const char* ns, const char* path) {
  // A missing packet and a missing property both read "(none)", while a packet Exempi cannot parse
  // reads "(unparsable)", so a broken packet does not pass for a dropped property. As "(none)"
  // also fits a lost packet, the tests check kept properties next to dropped ones.
  if (xmp.empty()) return "(none)";
  std::unique_ptr<_Xmp, XmpFree> x(xmp_new(reinterpret_cast<const char*>(xmp.data()), xmp.size()));
  if (!x) return "(unparsable)";
  XmpStringPtr value = xmp_string_new();
  std::string out = "(none)";
  // Exempi fills a string object the caller made, which must be freed whether or not the property
  // was found. The null says the property's option bits are not wanted.
  if (xmp_get_property(x.get(), ns, path, value, nullptr)) out = xmp_string_cstr(value);
  xmp_string_free(value);
  return out;
}

// Record 2's values by dataset number, in order.
std::multimap<int, std::string> IptcFields(const Bytes& iptc) {
  std::multimap<int, std::string> fields;
  // Walks from dataset to dataset and stops at the first byte that is not 0x1C or when fewer than
  // five bytes remain for a header, so zero padding after the last one ends it too. A value of 5
  // bytes moves the position on by 10.
  for (std::size_t at = 0; at + 5 <= iptc.size() && iptc[at] == 0x1C;) {
    const std::size_t length = std::size_t{iptc[at + 3]} << 8 | iptc[at + 4];
    if (iptc[at + 1] == 2) {
      fields.emplace(iptc[at + 2],
                     std::string(iptc.begin() + at + 5, iptc.begin() + at + 5 + length));
    }
    at += 5 + length;
  }
  return fields;
}

constexpr char kNsDc[] = "http://purl.org/dc/elements/1.1/";
constexpr char kNsXmp[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kNsExif[] = "http://ns.adobe.com/exif/1.0/";
constexpr char kNsTiff[] = "http://ns.adobe.com/tiff/1.0/";
constexpr char kNsPhotoshop[] = "http://ns.adobe.com/photoshop/1.0/";
constexpr char kNsIptcExt[] = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";

// Starts GDI+ and Exempi once for each suite, before its first test; Exempi needs xmp_init before
// any packet is parsed. The two parameterized classes below are suites of their own, so they run
// the same pair of static functions again. Every test gets its own scratch folder, so file names
// may repeat between tests.
class MetadataCopyTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    GdiplusStartupInput input{};
    ASSERT_TRUE(StartImaging(input, token_));
    ASSERT_TRUE(xmp_init());
  }
  static void TearDownTestSuite() { ShutdownImaging(true, token_); }

  // The copy of `source` into a 64 x 64 box, written as `extension`: the name decides the
  // copy's format, the content the source's.
  Copy Resized(const std::string& source, const std::string& extension) {
    // "full.jpg" copied as "png" becomes "full.jpg.png", and its output is "full.jpg_resized.png".
    // Tests that compare files build that second name themselves, and the source's own extension
    // in it keeps copies from different sources apart.
    const std::string named = source + "." + extension;
    fs::copy_file(source, named, fs::copy_options::overwrite_existing);
    const OutputPlan plan = PlanOutput(named);
    ResizeImageFile(plan, ResizeSettings{64, 64, 1});
    // The presence of the output file is the sign that the resize worked; its path comes from the
    // plan, not from a name guessed here.
    EXPECT_TRUE(fs::exists(plan.outputPath)) << plan.outputPath;
    return ReadCopy(plan.outputPath);
  }

  // Static because the suite's set-up and tear-down are static functions and have to hand the
  // token from one to the other.
  static inline ULONG_PTR token_ = 0;
  test_support::ScratchFolder scratch_;
};

// ---- every field of a full record -------------------------------------------------------------

struct Format {
  // Both the file extension of the source and its name in test output.
  const char* name;
  Encode encode;
};
const Format kJpeg{"jpg", gdiplus::EncodeJpeg};
const Format kPng{"png", gdiplus::EncodePng};
const Format kTiff{"tif", gdiplus::EncodeTiff};

struct FullCase {
  Format source;
  const char* copy;
  ExifByteOrder order;
};

// googletest finds this by argument-dependent lookup and uses it to name the case in failures, so
// it has to stay in the namespace of FullCase.
void PrintTo(const FullCase& c, std::ostream* out) {
  *out << c.source.name << " into " << c.copy
       << (c.order == EXIF_BYTE_ORDER_MOTOROLA ? " (big-endian EXIF)" : "");
}

class FullRecordTest : public MetadataCopyTest, public testing::WithParamInterface<FullCase> {};

// Writes a source with all three blocks full, resizes it once, then checks the copy block by
// block. What is expected depends on both ends of the pair: the source format decides whether the
// picture is turned, the copy format which fields may be there.
TEST_P(FullRecordTest, KeepsTheRecordDropsThePlaceAndDescribesTheCopy) {
  const FullCase& c = GetParam();
  const std::string source = scratch_ / (std::string("full.") + c.source.name);
  WriteSource(source, c.source.encode, {FullExif(c.order), FullXmp(), FullIptc()});
  const Copy copy = Resized(source, c.copy);
  const bool tiffCopy = std::string(c.copy) == "tif";
  // PNG has no place for IPTC.
  const bool iptcCarried = std::string(c.copy) != "png" && std::string(c.source.name) != "png";
  // Upright into the 64 x 64 box: 120 x 80 turned a quarter by the EXIF orientation, except
  // in a TIFF, where the file's own orientation tag (1, as our writer puts it) decides.
  const bool turned = std::string(c.source.name) != "tif";
  // Turned, the picture is 80 x 120; the long side shrinks to 64 and the short one to 80 * 64 /
  // 120 = 42.67, cut to 42. Unturned it is the same sum with the sides swapped, 64 x 42.
  const std::string width = turned ? "42" : "64";
  const std::string height = turned ? "64" : "42";
  EXPECT_EQ(std::to_string(copy.width), width);
  EXPECT_EQ(std::to_string(copy.height), height);

  const auto exif = ExifFields(copy.metadata.exif);
  struct Kept {
    const char* field;
    std::string value;
  };
  const Kept kept[] = {
      {"0:Make", "TestMake"},
      {"0:Model", "Test Model"},
      {"0:Artist", "Ann Author"},
      {"0:Copyright", "(c) Ann (Photographer) - [None] (Editor)"},
      {"0:ImageDescription", "A caption"},
      {"EXIF:DateTimeOriginal", "2021:06:15 10:20:30"},
      {"EXIF:DateTimeDigitized", "2021:06:15 10:20:31"},
      {"EXIF:OffsetTimeOriginal", "+02:00"},
      {"EXIF:SubSecTimeOriginal", "123"},
      {"EXIF:ExposureTime", "1/250 sec."},
      {"EXIF:FNumber", "f/2.8"},
      {"EXIF:FocalLength", "50.0 mm"},
      {"EXIF:LensModel", "Lens 50mm"},
      {"0:0x4746", "4"},  // Rating, which libtiff has no field for
  };
  for (const Kept& k : kept) {
    // Checked first because at() throws on a missing key; this way the failure names the field.
    ASSERT_TRUE(exif.count(k.field)) << k.field;
    EXPECT_EQ(exif.at(k.field), k.value) << k.field;
  }
  // Made true; a TIFF's pixel size is its own ImageWidth and ImageLength, which EXIF's fields
  // may not repeat.
  if (!tiffCopy) {
    EXPECT_EQ(exif.at("EXIF:PixelXDimension"), width);
    EXPECT_EQ(exif.at("EXIF:PixelYDimension"), height);
  } else {
    EXPECT_EQ(exif.count("EXIF:PixelXDimension"), 0u);
  }
  // A TIFF copy's orientation and resolution are its own tags; encode_test checks those.
  if (!tiffCopy) {
    // Jpeg and PNG sources have had the turn applied to their pixels, so a 6 left here would make
    // a viewer turn them again. The resolution below is the file's 72, not the block's 300; PNG
    // stores whole pixels per metre, and 2835 of them is 72.009 dpi, hence the tolerance.
    EXPECT_EQ(exif.at("0:Orientation"), "Top-left");
    // 72 dpi, or what a PNG source's pixels per metre make of it.
    EXPECT_NEAR(std::atof(exif.at("0:XResolution").c_str()), 72, 0.01);
    EXPECT_EQ(exif.at("0:ResolutionUnit"), "Inch");
  }
  // What EXIF requires of a JPEG, and only there.
  const bool jpegCopy = std::string(c.copy) == "jpg";
  EXPECT_EQ(exif.count("0:YCbCrPositioning"), jpegCopy ? 1u : 0u);
  EXPECT_EQ(exif.count("EXIF:ComponentsConfiguration"), jpegCopy ? 1u : 0u);
  if (jpegCopy) {
    EXPECT_EQ(exif.at("0:YCbCrPositioning"), "Centered");
    EXPECT_EQ(exif.at("EXIF:ComponentsConfiguration"), "Y Cb Cr -");
  }
  // rfind with position 0 matches only at the start of the key, so this rejects any entry of the
  // GPS directory and of IFD 1, the thumbnail's, whatever its name.
  for (const auto& [field, value] : exif) {
    EXPECT_NE(field.rfind("GPS:", 0), 0u) << field << " = " << value;
    EXPECT_NE(field.rfind("1:", 0), 0u) << field << " = " << value;
  }
  // FullExif sets all four, so their absence shows that they were taken out on the way.
  for (const char* gone : {"thumbnail", "EXIF:MakerNote", "EXIF:BodySerialNumber", "0:Software"}) {
    EXPECT_EQ(exif.count(gone), 0u) << gone;
  }

  const Bytes& xmp = copy.metadata.xmp;
  // XMP array indexes start at 1, so "subject[2]" further down is the second keyword.
  EXPECT_EQ(XmpField(xmp, kNsDc, "creator[1]"), "Ann Author");
  EXPECT_EQ(XmpField(xmp, kNsDc, "title[1]"), "Title");
  EXPECT_EQ(XmpField(xmp, kNsDc, "subject[2]"), "kw2");
  EXPECT_EQ(XmpField(xmp, kNsXmp, "Rating"), "4");
  EXPECT_EQ(XmpField(xmp, kNsPhotoshop, "City"), "Paris");
  EXPECT_EQ(XmpField(xmp, kNsExif, "DateTimeOriginal"), "2021-06-15T10:20:30.123+02:00");
  EXPECT_EQ(XmpField(xmp, kNsIptcExt, "LocationShown[1]/Iptc4xmpExt:City"), "Paris");
  EXPECT_EQ(XmpField(xmp, kNsExif, "GPSLatitude"), "(none)");
  EXPECT_EQ(XmpField(xmp, kNsExif, "GPSLongitude"), "(none)");
  EXPECT_EQ(XmpField(xmp, kNsExif, "GPSAltitude"), "(none)");
  EXPECT_EQ(XmpField(xmp, kNsIptcExt, "LocationShown[1]/exif:GPSLatitude"), "(none)");
  EXPECT_EQ(XmpField(xmp, kNsXmp, "Thumbnails"), "(none)");
  // The packet must tell the same story as the pixels: 6 has become 1, and the widths are the
  // copy's.
  EXPECT_EQ(XmpField(xmp, kNsTiff, "Orientation"), "1");
  EXPECT_EQ(XmpField(xmp, kNsTiff, "ImageWidth"), width);
  EXPECT_EQ(XmpField(xmp, kNsExif, "PixelXDimension"), width);

  const auto iptc = IptcFields(copy.metadata.iptc);
  if (!iptcCarried) {
    EXPECT_TRUE(iptc.empty());
  } else {
    EXPECT_EQ(iptc.count(25), 2u);
    EXPECT_EQ(iptc.find(120)->second, "IPTC caption");
    EXPECT_EQ(iptc.find(90)->second, "Paris");
    EXPECT_EQ(iptc.count(202), 0u);  // the old preview
  }
}

// A choice of pairs, not the full cross. Each source format, each copy format and both byte orders
// occur at least once.
INSTANTIATE_TEST_SUITE_P(Formats, FullRecordTest,
                         testing::Values(FullCase{kJpeg, "jpg", EXIF_BYTE_ORDER_INTEL},
                                         FullCase{kJpeg, "png", EXIF_BYTE_ORDER_MOTOROLA},
                                         FullCase{kJpeg, "tif", EXIF_BYTE_ORDER_INTEL},
                                         FullCase{kPng, "jpg", EXIF_BYTE_ORDER_MOTOROLA},
                                         FullCase{kPng, "png", EXIF_BYTE_ORDER_INTEL},
                                         FullCase{kTiff, "jpg", EXIF_BYTE_ORDER_INTEL},
                                         FullCase{kTiff, "tif", EXIF_BYTE_ORDER_MOTOROLA}));

// ---- sources with part of a record ----------------------------------------------------------

TEST_F(MetadataCopyTest, ADateAndPlaceOnlyInXmpKeepTheDateAlone) {
  const std::string source = scratch_ / "xmp_only.jpg";
  const std::string packet =
      Packet(std::string("<exif:DateTimeOriginal>2019-01-02T03:04:05</exif:DateTimeOriginal>") +
             kGpsProperties);
  WriteSource(source, gdiplus::EncodeJpeg, {{}, Bytes(packet.begin(), packet.end()), {}});
  for (const char* format : {"jpg", "png", "tif"}) {
    const Copy copy = Resized(source, format);
    // The source had no EXIF, and the date in its XMP must not cause a block to be made up for the
    // copy.
    EXPECT_TRUE(copy.metadata.exif.empty()) << format;
    EXPECT_EQ(XmpField(copy.metadata.xmp, kNsExif, "DateTimeOriginal"), "2019-01-02T03:04:05")
        << format;
    EXPECT_EQ(XmpField(copy.metadata.xmp, kNsExif, "GPSLatitude"), "(none)") << format;
    EXPECT_EQ(XmpField(copy.metadata.xmp, kNsIptcExt, "LocationShown[1]/Iptc4xmpExt:City"), "Paris")
        << format;
  }
}

// PNG allows the record after the pixels, and ImageMagick writes its eXIf there: it is read
// once the pixels have been, in time for the copy.
TEST_F(MetadataCopyTest, APngRecordAfterThePixelsIsCarried) {
  const std::string before = scratch_ / "before.png";
  WriteSource(before, gdiplus::EncodePng, {FullExif(EXIF_BYTE_ORDER_INTEL), FullXmp(), {}});
  // The chunks again, eXIf and iTXt moved to just before IEND.
  const Bytes png = gdiplus_test::ReadBytes(before);
  // The first eight bytes are the PNG signature; the chunks follow it.
  Bytes moved(png.begin(), png.begin() + 8);
  Bytes record;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    // A chunk is a big-endian length, four letters of type, the data and a CRC, so it takes 12
    // bytes more than its length says. Chunks are moved whole, which keeps each CRC valid.
    const std::size_t length =
        std::size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    Bytes& into = type == "eXIf" || type == "iTXt" ? record : moved;
    // Must come before the line that appends the chunk itself, so that the held-back chunks land
    // ahead of IEND and not behind it.
    if (type == "IEND") moved.insert(moved.end(), record.begin(), record.end());
    into.insert(into.end(), png.begin() + at, png.begin() + at + 12 + length);
    at += 12 + length;
  }
  const std::string after = scratch_ / "after.png";
  gdiplus_test::WriteBytes(after, std::string(moved.begin(), moved.end()));

  const Copy copy = Resized(after, "jpg");
  const auto exif = ExifFields(copy.metadata.exif);
  ASSERT_TRUE(exif.count("0:Make"));
  EXPECT_EQ(exif.at("0:Make"), "TestMake");
  // A record that arrives late goes through the same removal of the position as one that comes
  // before the pixels.
  EXPECT_EQ(exif.count("GPS:GPSLatitude"), 0u);
  EXPECT_EQ(XmpField(copy.metadata.xmp, kNsDc, "creator[1]"), "Ann Author");
}

// A block with nothing a copy keeps (the orientation, a position) makes a copy with no record,
// the very file a source without one gives.
TEST_F(MetadataCopyTest, ARecordOfNothingButThePlaceIsLeftOutWhole) {
  ExifPtr d(exif_data_new());
  exif_data_unset_option(d.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  // 1 leaves the picture as it is. Any other orientation would turn the pixels, and the copy could
  // not match the plain one.
  AddShort(d.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1);
  AddText(d.get(), EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF), "N");
  const std::string packet = Packet(kGpsProperties + std::string());
  const std::string plain = scratch_ / "plain.jpg";
  const std::string placed = scratch_ / "placed.jpg";
  WriteSource(plain, gdiplus::EncodeJpeg, {});
  WriteSource(placed, gdiplus::EncodeJpeg, {Saved(d.get()), {}, {}});
  for (const char* format : {"jpg", "png", "tif"}) {
    Resized(plain, format);
    const Copy copy = Resized(placed, format);
    EXPECT_TRUE(copy.metadata.exif.empty()) << format;
    // Compares whole files, so both the pixels and any leftover of an emptied block would show.
    EXPECT_EQ(gdiplus_test::ReadBytes(plain + "_resized." + format),
              gdiplus_test::ReadBytes(placed + "_resized." + format))
        << format;
  }
}

// GIF and BMP have no place for the record: not one of its words reaches their copies.
TEST_F(MetadataCopyTest, GifAndBmpCopiesCarryNothing) {
  const std::string full = scratch_ / "full.jpg";
  WriteSource(full, gdiplus::EncodeJpeg, {FullExif(EXIF_BYTE_ORDER_INTEL), FullXmp(), FullIptc()});
  for (const char* format : {"gif", "bmp"}) {
    Resized(full, format);
    const Bytes copy = gdiplus_test::ReadBytes(full + "_resized." + format);
    // An empty file would pass every search below.
    ASSERT_FALSE(copy.empty()) << format;
    // Each of the three blocks holds at least two of these words; "Exif" would also betray the
    // marker of a block whose text was changed.
    for (const char* text : {"TestMake", "Ann Author", "kw1", "Paris", "Exif"}) {
      const std::string needle(text);
      EXPECT_EQ(std::search(copy.begin(), copy.end(), needle.begin(), needle.end()), copy.end())
          << format << ": " << text;
    }
  }
}

// ---- hostile blocks -----------------------------------------------------------------------------

Bytes Le16(std::uint16_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}
Bytes Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// An IFD entry: tag, type, count, value or offset.
Bytes Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
  // Twelve bytes, as TIFF lays an entry out. A value of up to four bytes sits in the last field
  // itself; a longer one has its offset there.
  return Cat({Le16(tag), Le16(type), Le32(count), Le32(value)});
}
// Little-endian mark, 42, and the offset of IFD 0. The offset 8 is the length of this header, so a
// directory put right after it in Cat is found.
const Bytes kLittleEndianHeader = {'I', 'I', 42, 0, 8, 0, 0, 0};

// IFD 0 at 8 holds Make and a pointer to the EXIF directory, which points back at IFD 0.
Bytes LoopingExif() {
  // 0x00414141 in little-endian order is "AAA" and a NUL, four bytes that fit in the entry. The
  // block loops twice over: the EXIF pointer leads to offset 8, and so does the link to the next
  // directory, so a reader that follows links without a limit would never finish.
  return Cat({kLittleEndianHeader, Le16(2), Entry(0x010F, 2, 4, 0x00414141), Entry(0x8769, 4, 1, 8),
              Le32(8)});
}
// Make's text said to lie far past the end of the block.
Bytes OffsetsPastTheEnd() {
  // The block is 8 + 2 + 12 + 4 = 26 bytes long. The text's end, 0x7FFFFF40, still fits a signed
  // 32-bit number, so a check for overflow alone would not turn it away; the offset has to be
  // compared with the block's size.
  return Cat({kLittleEndianHeader, Le16(1), Entry(0x010F, 2, 64, 0x7FFFFF00), Le32(0)});
}
Bytes Junk(std::size_t bytes) {
  Bytes junk(bytes);
  std::uint32_t state = 12345;
  // A generator with a fixed seed, so every run sees the same junk and a failure can be repeated.
  // Unsigned arithmetic wraps by definition, and the byte is taken from bits 16 to 23 because the
  // low bits of such a generator repeat after a short cycle.
  for (auto& b : junk) b = static_cast<std::uint8_t>((state = state * 1103515245 + 12345) >> 16);
  return junk;
}
// A caption that claims 4000 bytes where 10 follow.
Bytes LyingIptc() {
  Bytes iptc;
  // A sound dataset ahead of the bad one: the test wants the whole block left out, not the
  // readable part saved.
  Dataset(iptc, 2, 25, "kw1");
  iptc.insert(iptc.end(), {0x1C, 2, 120, 0x0F, 0xA0});
  iptc.insert(iptc.end(), 10, 'x');
  return iptc;
}
Bytes LongXmp() {
  // A well-formed packet whose one fault is its size, 16 << 20 = 16777216 letters. The case uses
  // PNG because a single JPEG segment holds less than 64 KiB.
  std::string packet = Packet("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
                              std::string(16u << 20, 'a') + "</rdf:li></rdf:Alt></dc:description>");
  return Bytes(packet.begin(), packet.end());
}

// The block is given as a function, so it is built when its test runs and not while the cases are
// being registered. The lambdas below capture nothing, which is what lets them convert to a plain
// function pointer.
struct HostileCase {
  const char* what;
  Format source;
  Record (*record)();
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.what << " in " << c.source.name; }

class HostileRecordTest : public MetadataCopyTest,
                          public testing::WithParamInterface<HostileCase> {};

// Makes two sources that differ only in the block and copies both into each format. The result of
// the plain resize is ignored because its file is what counts.
TEST_P(HostileRecordTest, GivesTheCopyOfThePictureWithoutIt) {
  const HostileCase& c = GetParam();
  const std::string plain = scratch_ / (std::string("plain.") + c.source.name);
  const std::string hostile = scratch_ / (std::string("hostile.") + c.source.name);
  WriteSource(plain, c.source.encode, {});
  WriteSource(hostile, c.source.encode, c.record());
  for (const char* format : {"jpg", "png", "tif"}) {
    Resized(plain, format);
    const Copy copy = Resized(hostile, format);
    // Says that our decoder finds no block; the comparison after it says that nothing else in the
    // file differs either.
    EXPECT_TRUE(copy.metadata.exif.empty() && copy.metadata.xmp.empty() &&
                copy.metadata.iptc.empty())
        << format;
    EXPECT_EQ(gdiplus_test::ReadBytes(plain + "_resized." + format),
              gdiplus_test::ReadBytes(hostile + "_resized." + format))
        << format;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, HostileRecordTest,
    testing::Values(HostileCase{"EXIF whose directories loop", kJpeg,
                                [] {
                                  return Record{LoopingExif(), {}, {}};
                                }},
                    HostileCase{"EXIF whose directories loop", kPng,
                                [] {
                                  return Record{LoopingExif(), {}, {}};
                                }},
                    HostileCase{"EXIF offsets past the end", kJpeg,
                                [] {
                                  return Record{OffsetsPastTheEnd(), {}, {}};
                                }},
                    HostileCase{"EXIF offsets past the end", kPng,
                                [] {
                                  return Record{OffsetsPastTheEnd(), {}, {}};
                                }},
                    HostileCase{"a 64 KiB APP1 of junk", kJpeg,
                                [] {
                                  // Starts like a TIFF header, but the directory offset after it
                                  // is already junk. With the 65004 bytes here, the six of the
                                  // EXIF marker and two of length, the segment comes to 65012 and
                                  // stays within the 65535 a JPEG segment can state.
                                  return Record{Cat({{'I', 'I', 42, 0}, Junk(65000)}), {}, {}};
                                }},
                    HostileCase{"XMP of 16 MiB", kPng,
                                [] {
                                  return Record{{}, LongXmp(), {}};
                                }},
                    HostileCase{"XMP that is no XML", kJpeg,
                                [] {
                                  return Record{{}, Junk(3000), {}};
                                }},
                    HostileCase{"IPTC with a lying length", kJpeg,
                                [] {
                                  return Record{{}, {}, LyingIptc()};
                                }},
                    HostileCase{"IPTC with a lying length", kTiff, [] {
                                  return Record{{}, {}, LyingIptc()};
                                }}));

}  // namespace
