/*
 * Reassembles an ICC profile from the markers saved in `cinfo`. One pass files each part under its
 * own number and adds up the sizes; a second joins the parts in numeric order, so their order in
 * the file does not matter.
 */
#include "platform/gdiplus/decode/jpeg/jpeg_icc.h"

#include <array>
#include <cstring>

#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

constexpr std::uint8_t kSignature[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
// The signature, then the marker's number (from 1) and the count of markers.
constexpr std::size_t kOverhead = sizeof kSignature + 2;
// Number and count are one byte each; the table has one more slot because numbering starts at 1.
constexpr std::size_t kMaxMarkers = 255;

bool IsIccMarker(const jpeg_marker_struct& marker) {
  return marker.marker == kJpegIccMarker && marker.data_length >= kOverhead &&
         std::memcmp(marker.data, kSignature, sizeof kSignature) == 0;
}

}  // namespace

std::vector<std::uint8_t> ReadJpegIccProfile(const jpeg_decompress_struct& cinfo) {
  std::array<const jpeg_marker_struct*, kMaxMarkers + 1> parts{};
  std::size_t count = 0;
  std::size_t bytes = 0;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (!IsIccMarker(*m)) continue;
    const std::size_t number = m->data[sizeof kSignature];
    const std::size_t markers = m->data[sizeof kSignature + 1];
    // The first marker sets the count the others must repeat. If it says 0, the next line refuses
    // it, as no number can fit.
    if (count == 0) count = markers;
    if (markers != count || number == 0 || number > count || parts[number] != nullptr) return {};
    parts[number] = m;
    bytes += m->data_length - kOverhead;
  }
  // The total is checked before anything is allocated.
  if (count == 0 || bytes == 0 || bytes > limits::kMaxIccProfileBytes) return {};
  std::vector<std::uint8_t> icc;
  icc.reserve(bytes);
  for (std::size_t number = 1; number <= count; ++number) {
    // A gap, such as parts 1 and 3 of 3, discards the whole profile.
    if (parts[number] == nullptr) return {};
    const JOCTET* data = parts[number]->data + kOverhead;
    icc.insert(icc.end(), data, data + (parts[number]->data_length - kOverhead));
  }
  return icc;
}

}  // namespace gdiplus
