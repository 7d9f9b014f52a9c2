#include "platform/gdiplus/metadata/exif_for_copy.h"

#include <libexif/exif-data.h>
#include <libexif/exif-log.h>
#include <libexif/exif-utils.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/metadata/exif_structure.h"

namespace gdiplus::metadata {
namespace {

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

// What travels, per directory. Everything else is left behind (the GPS directory and IFD 1
// with the thumbnail are never read from), and what describes the old pixels (orientation,
// resolution, pixel size) is written afresh for the copy.
constexpr std::uint16_t kKeptInIfd0[] = {
    0x010E,  // ImageDescription
    0x010F,  // Make
    0x0110,  // Model
    0x0132,  // DateTime
    0x013B,  // Artist
    0x8298,  // Copyright
    0x4746,  // Rating
    0x4749,  // RatingPercent
    0x9C9B,  // XPTitle
    0x9C9C,  // XPComment
    0x9C9D,  // XPAuthor
    0x9C9E,  // XPKeywords
    0x9C9F,  // XPSubject
};
constexpr std::uint16_t kKeptInExif[] = {
    // ExposureTime, FNumber, ExposureProgram, SpectralSensitivity, ISO and its kind
    0x829A, 0x829D, 0x8822, 0x8824, 0x8827, 0x8830, 0x8831, 0x8832, 0x8833, 0x8834, 0x8835,
    // ExifVersion, DateTimeOriginal, DateTimeDigitized, their offsets and sub-seconds
    0x9000, 0x9003, 0x9004, 0x9010, 0x9011, 0x9012, 0x9290, 0x9291, 0x9292,
    // shutter, aperture, brightness, bias, max aperture, distance, metering, light, flash,
    // focal length, UserComment
    0x9201, 0x9202, 0x9203, 0x9204, 0x9205, 0x9206, 0x9207, 0x9208, 0x9209, 0x920A, 0x9286,
    // FlashpixVersion, ColorSpace, FocalPlaneX/YResolution and unit, ExposureIndex,
    // SensingMethod, FileSource, SceneType
    0xA000, 0xA001, 0xA20E, 0xA20F, 0xA210, 0xA215, 0xA217, 0xA300, 0xA301,
    // rendering, exposure mode, white balance, zoom, 35 mm focal length, scene, gain, contrast,
    // saturation, sharpness, subject distance range
    0xA401, 0xA402, 0xA403, 0xA404, 0xA405, 0xA406, 0xA407, 0xA408, 0xA409, 0xA40A, 0xA40C,
    // CameraOwnerName, LensSpecification, LensMake, LensModel
    0xA430, 0xA432, 0xA433, 0xA434};
constexpr std::uint16_t kKeptInInterop[] = {
    0x0001,  // InteroperabilityIndex ("R98" sRGB, "R03" Adobe RGB)
    0x0002,  // InteroperabilityVersion
};

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagXResolution = 0x011A;
constexpr std::uint16_t kTagYResolution = 0x011B;
constexpr std::uint16_t kTagResolutionUnit = 0x0128;
constexpr std::uint16_t kTagPixelXDimension = 0xA002;
constexpr std::uint16_t kTagPixelYDimension = 0xA003;
constexpr std::uint16_t kUnitInch = 2;

template <std::size_t N>
bool Listed(const std::uint16_t (&list)[N], ExifTag tag) {
  return std::find(list, list + N, static_cast<std::uint16_t>(tag)) != list + N;
}

bool Kept(ExifIfd ifd, ExifTag tag) {
  switch (ifd) {
    case EXIF_IFD_0:
      return Listed(kKeptInIfd0, tag);
    case EXIF_IFD_EXIF:
      return Listed(kKeptInExif, tag);
    case EXIF_IFD_INTEROPERABILITY:
      return Listed(kKeptInInterop, tag);
    default:
      return false;
  }
}

struct DataFree {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifDataPtr = std::unique_ptr<ExifData, DataFree>;
struct LogFree {
  void operator()(ExifLog* log) const { exif_log_unref(log); }
};
struct MemFree {
  void operator()(ExifMem* mem) const { exif_mem_unref(mem); }
};

// libexif reports damage through its log and loads what it can; a block it found damaged
// anywhere is not carried at all, since what it made of the rest is a guess.
void NoteDamage(ExifLog*, ExifLogCode code, const char*, const char*, va_list, void* damaged) {
  if (code == EXIF_LOG_CODE_CORRUPT_DATA || code == EXIF_LOG_CODE_NO_MEMORY) {
    *static_cast<bool*>(damaged) = true;
  }
}

// A new entry in `ifd` of `data` (replacing one of the same tag), its value bytes given in
// the block's byte order.
bool Put(ExifData* data, ExifMem* mem, ExifIfd ifd, ExifTag tag, ExifFormat format,
         unsigned long components, const unsigned char* bytes, unsigned size) {
  ExifContent* content = data->ifd[ifd];
  if (ExifEntry* old = exif_content_get_entry(content, tag)) {
    exif_content_remove_entry(content, old);
  }
  ExifEntry* entry = exif_entry_new_mem(mem);
  if (entry == nullptr) return false;
  entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, size));
  if (entry->data == nullptr) {
    exif_entry_unref(entry);
    return false;
  }
  std::memcpy(entry->data, bytes, size);
  entry->size = size;
  entry->tag = tag;
  entry->format = format;
  entry->components = components;
  exif_content_add_entry(content, entry);
  exif_entry_unref(entry);  // the directory holds it now
  return true;
}

bool PutShort(ExifData* data, ExifMem* mem, ExifIfd ifd, std::uint16_t tag, std::uint16_t value) {
  unsigned char bytes[2];
  exif_set_short(bytes, exif_data_get_byte_order(data), value);
  return Put(data, mem, ifd, static_cast<ExifTag>(tag), EXIF_FORMAT_SHORT, 1, bytes, 2);
}

bool PutLong(ExifData* data, ExifMem* mem, ExifIfd ifd, std::uint16_t tag, std::uint32_t value) {
  unsigned char bytes[4];
  exif_set_long(bytes, exif_data_get_byte_order(data), value);
  return Put(data, mem, ifd, static_cast<ExifTag>(tag), EXIF_FORMAT_LONG, 1, bytes, 4);
}

// Dots per inch as a rational: whole numbers exactly, anything else to 1/1000.
bool PutDpi(ExifData* data, ExifMem* mem, std::uint16_t tag, float dpi) {
  const double value = std::clamp(static_cast<double>(dpi), 1.0, 1e6);
  ExifRational rational{static_cast<ExifLong>(std::lround(value)), 1};
  if (std::fabs(value - std::round(value)) > 1e-6) {
    rational = {static_cast<ExifLong>(std::lround(value * 1000)), 1000};
  }
  unsigned char bytes[8];
  exif_set_rational(bytes, exif_data_get_byte_order(data), rational);
  return Put(data, mem, EXIF_IFD_0, static_cast<ExifTag>(tag), EXIF_FORMAT_RATIONAL, 1, bytes, 8);
}

}  // namespace

std::vector<std::uint8_t> ExifForCopy(Bytes exif, const CopyFacts& copy) {
  if (exif.empty() || exif.size() > limits::kMaxMetadataBlockBytes || !ExifStructureIsSound(exif)) {
    return {};
  }
  // libexif reads the block as JPEG's APP1 holds it.
  std::vector<unsigned char> marker(sizeof kExifHeader + exif.size());
  std::memcpy(marker.data(), kExifHeader, sizeof kExifHeader);
  std::memcpy(marker.data() + sizeof kExifHeader, exif.data(), exif.size());

  std::unique_ptr<ExifMem, MemFree> mem(exif_mem_new_default());
  std::unique_ptr<ExifLog, LogFree> log(exif_log_new_mem(mem.get()));
  ExifDataPtr source(exif_data_new_mem(mem.get()));
  ExifDataPtr target(exif_data_new_mem(mem.get()));
  if (!mem || !log || !source || !target) return {};
  bool damaged = false;
  exif_log_set_func(log.get(), NoteDamage, &damaged);
  exif_data_log(source.get(), log.get());
  // As stored: no field is added to "complete" the block, none dropped for being unknown to
  // libexif (the list above decides).
  for (ExifData* data : {source.get(), target.get()}) {
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  }
  exif_data_load_data(source.get(), marker.data(), static_cast<unsigned>(marker.size()));
  if (damaged) return {};

  exif_data_set_byte_order(target.get(), exif_data_get_byte_order(source.get()));
  bool anything = false;
  for (ExifIfd ifd : {EXIF_IFD_0, EXIF_IFD_EXIF, EXIF_IFD_INTEROPERABILITY}) {
    const ExifContent* content = source->ifd[ifd];
    for (unsigned i = 0; i < content->count; ++i) {
      const ExifEntry* entry = content->entries[i];
      if (entry == nullptr || entry->data == nullptr || !Kept(ifd, entry->tag)) continue;
      if (!Put(target.get(), mem.get(), ifd, entry->tag, entry->format, entry->components,
               entry->data, entry->size)) {
        return {};
      }
      anything = true;
    }
  }
  if (!anything) return {};

  // What the resize made of the picture: upright, the copy's size and resolution.
  const bool exifDirectory = target->ifd[EXIF_IFD_EXIF]->count > 0;
  if (!PutShort(target.get(), mem.get(), EXIF_IFD_0, kTagOrientation, 1) ||
      !PutDpi(target.get(), mem.get(), kTagXResolution, copy.dpi.x) ||
      !PutDpi(target.get(), mem.get(), kTagYResolution, copy.dpi.y) ||
      !PutShort(target.get(), mem.get(), EXIF_IFD_0, kTagResolutionUnit, kUnitInch) ||
      (exifDirectory &&
       !PutLong(target.get(), mem.get(), EXIF_IFD_EXIF, kTagPixelXDimension, copy.width)) ||
      (exifDirectory &&
       !PutLong(target.get(), mem.get(), EXIF_IFD_EXIF, kTagPixelYDimension, copy.height))) {
    return {};
  }

  unsigned char* saved = nullptr;
  unsigned int savedBytes = 0;
  exif_data_save_data(target.get(), &saved, &savedBytes);
  std::unique_ptr<unsigned char, decltype(&std::free)> owned(saved, &std::free);
  if (saved == nullptr || savedBytes <= sizeof kExifHeader) return {};
  return {saved + sizeof kExifHeader, saved + savedBytes};
}

}  // namespace gdiplus::metadata
