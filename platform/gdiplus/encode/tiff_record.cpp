#include "platform/gdiplus/encode/tiff_record.h"

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gdiplus {
namespace {

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
// The IFD 0 fields that are TIFF tags of the copy's own.
constexpr std::uint16_t kTextTags[] = {TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,   TIFFTAG_MODEL,
                                       TIFFTAG_DATETIME,         TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT};

struct DataFree {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

// One component of an entry as a number, whatever its EXIF format.
double Component(const ExifEntry& entry, ExifByteOrder order, unsigned long i) {
  const unsigned char* p = entry.data + i * exif_format_get_size(entry.format);
  switch (entry.format) {
    case EXIF_FORMAT_BYTE:
    case EXIF_FORMAT_UNDEFINED:
    case EXIF_FORMAT_ASCII:
      return p[0];
    case EXIF_FORMAT_SBYTE:
      return static_cast<std::int8_t>(p[0]);
    case EXIF_FORMAT_SHORT:
      return exif_get_short(p, order);
    case EXIF_FORMAT_SSHORT:
      return exif_get_sshort(p, order);
    case EXIF_FORMAT_LONG:
      return exif_get_long(p, order);
    case EXIF_FORMAT_SLONG:
      return exif_get_slong(p, order);
    case EXIF_FORMAT_RATIONAL: {
      const ExifRational r = exif_get_rational(p, order);
      return r.denominator == 0 ? 0.0 : static_cast<double>(r.numerator) / r.denominator;
    }
    case EXIF_FORMAT_SRATIONAL: {
      const ExifSRational r = exif_get_srational(p, order);
      return r.denominator == 0 ? 0.0 : static_cast<double>(r.numerator) / r.denominator;
    }
    default:
      return 0.0;
  }
}

bool IsReal(TIFFDataType type) {
  return type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT ||
         type == TIFF_DOUBLE;
}

// Whether `value` is one the field's type can hold: an entry of another format (a LONG where
// libtiff has a SHORT) is carried only when its value fits.
bool Fits(double value, TIFFDataType type) {
  switch (type) {
    case TIFF_BYTE:
    case TIFF_UNDEFINED:
      return value >= 0 && value <= UINT8_MAX;
    case TIFF_SBYTE:
      return value >= INT8_MIN && value <= INT8_MAX;
    case TIFF_SHORT:
      return value >= 0 && value <= UINT16_MAX;
    case TIFF_SSHORT:
      return value >= INT16_MIN && value <= INT16_MAX;
    case TIFF_LONG:
    case TIFF_IFD:
      return value >= 0 && value <= UINT32_MAX;
    case TIFF_SLONG:
      return value >= INT32_MIN && value <= INT32_MAX;
    default:
      return IsReal(type);
  }
}

// The components as libtiff holds the field: `size` bytes each, reals as float or double.
// Empty when one does not fit the field.
std::vector<std::uint8_t> AsStored(const ExifEntry& entry, ExifByteOrder order,
                                   const TIFFField* field) {
  const int size = TIFFFieldSetGetSize(field);
  const TIFFDataType type = TIFFFieldDataType(field);
  const bool real = IsReal(type);
  std::vector<std::uint8_t> out(entry.components * static_cast<std::size_t>(size));
  for (unsigned long i = 0; i < entry.components; ++i) {
    const double value = Component(entry, order, i);
    if (!Fits(value, type)) return {};
    std::uint8_t* at = out.data() + i * size;
    if (real && size == 4) {
      const float f = static_cast<float>(value);
      std::memcpy(at, &f, 4);
    } else if (real && size == 8) {
      std::memcpy(at, &value, 8);
    } else if (size == 1) {
      at[0] = static_cast<std::uint8_t>(static_cast<std::int64_t>(value));
    } else if (size == 2) {
      const auto v = static_cast<std::uint16_t>(static_cast<std::int64_t>(value));
      std::memcpy(at, &v, 2);
    } else if (size == 4) {
      const auto v = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
      std::memcpy(at, &v, 4);
    } else {
      return {};
    }
  }
  return out;
}

// One EXIF entry into the current directory of `tiff` through the field libtiff has for its
// tag; false when libtiff has none or the entry does not fit it.
bool SetEntry(TIFF* tiff, const ExifEntry& entry, ExifByteOrder order) {
  const TIFFField* field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
  if (field == nullptr || entry.components == 0) return false;
  const TIFFDataType type = TIFFFieldDataType(field);
  if (type == TIFF_ASCII) {
    if (entry.format != EXIF_FORMAT_ASCII) return false;
    const std::string text(reinterpret_cast<const char*>(entry.data),
                           strnlen(reinterpret_cast<const char*>(entry.data), entry.size));
    return TIFFSetField(tiff, entry.tag, text.c_str()) == 1;
  }
  if (entry.format == EXIF_FORMAT_ASCII || entry.format == EXIF_FORMAT_FLOAT ||
      entry.format == EXIF_FORMAT_DOUBLE ||
      entry.size < entry.components * exif_format_get_size(entry.format)) {
    return false;
  }
  const int writeCount = TIFFFieldWriteCount(field);
  if (TIFFFieldPassCount(field)) {
    const std::vector<std::uint8_t> values = AsStored(entry, order, field);
    if (values.empty()) return false;
    if (writeCount == TIFF_VARIABLE2) {
      return TIFFSetField(tiff, entry.tag, static_cast<std::uint32_t>(entry.components),
                          values.data()) == 1;
    }
    if (entry.components > 0xFFFF) return false;
    return TIFFSetField(tiff, entry.tag, static_cast<int>(entry.components), values.data()) == 1;
  }
  if (writeCount > 1) {
    if (entry.components != static_cast<unsigned long>(writeCount)) return false;
    const std::vector<std::uint8_t> values = AsStored(entry, order, field);
    return !values.empty() && TIFFSetField(tiff, entry.tag, values.data()) == 1;
  }
  if (writeCount != 1 || entry.components != 1) return false;
  const double value = Component(entry, order, 0);
  if (!Fits(value, type)) return false;
  if (IsReal(type)) return TIFFSetField(tiff, entry.tag, value) == 1;
  if (type == TIFF_LONG || type == TIFF_IFD) {
    return TIFFSetField(tiff, entry.tag, static_cast<std::uint32_t>(value)) == 1;
  }
  if (type == TIFF_SLONG)
    return TIFFSetField(tiff, entry.tag, static_cast<std::int32_t>(value)) == 1;
  return TIFFSetField(tiff, entry.tag, static_cast<int>(value)) == 1;
}

}  // namespace

struct TiffRecord::Exif {
  std::unique_ptr<ExifData, DataFree> data;
};

TiffRecord::TiffRecord(const Carried& carried) : carried_(carried) {
  if (carried.exif.empty()) return;
  std::vector<unsigned char> marker(sizeof kExifHeader + carried.exif.size());
  std::memcpy(marker.data(), kExifHeader, sizeof kExifHeader);
  std::memcpy(marker.data() + sizeof kExifHeader, carried.exif.data(), carried.exif.size());
  std::unique_ptr<ExifData, DataFree> data(exif_data_new());
  if (!data) return;
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), marker.data(), static_cast<unsigned>(marker.size()));
  exif_ = std::make_unique<Exif>(Exif{std::move(data)});
}

TiffRecord::~TiffRecord() = default;

bool TiffRecord::WriteExifDirectory(TIFF* tiff) {
  if (!exif_) return true;
  const ExifContent* content = exif_->data->ifd[EXIF_IFD_EXIF];
  if (content->count == 0) return true;
  if (TIFFCreateEXIFDirectory(tiff) != 0) return false;
  const ExifByteOrder order = exif_data_get_byte_order(exif_->data.get());
  bool any = false;
  for (unsigned i = 0; i < content->count; ++i) {
    if (content->entries[i] != nullptr && SetEntry(tiff, *content->entries[i], order)) any = true;
  }
  const bool written = !any || TIFFWriteCustomDirectory(tiff, &exifOffset_) == 1;
  if (!any) exifOffset_ = 0;
  // Writing a custom directory keeps its fields; they are freed before the image's own
  // directory takes their place.
  TIFFFreeDirectory(tiff);
  return TIFFCreateDirectory(tiff) == 0 && written;
}

bool TiffRecord::SetImageFields(TIFF* tiff) const {
  if (exif_) {
    const ExifByteOrder order = exif_data_get_byte_order(exif_->data.get());
    for (std::uint16_t tag : kTextTags) {
      const ExifEntry* entry =
          exif_content_get_entry(exif_->data->ifd[EXIF_IFD_0], static_cast<ExifTag>(tag));
      if (entry != nullptr) SetEntry(tiff, *entry, order);
    }
  }
  if (exifOffset_ != 0 && TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset_) != 1) return false;
  if (!carried_.xmp.empty() &&
      TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(carried_.xmp.size()),
                   carried_.xmp.data()) != 1) {
    return false;
  }
  if (!carried_.iptc.empty() &&
      TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<std::uint32_t>(carried_.iptc.size()),
                   carried_.iptc.data()) != 1) {
    return false;
  }
  return true;
}

}  // namespace gdiplus
