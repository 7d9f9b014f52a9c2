// JPEG 2000 through OpenJPEG: JP2/JPX containers and bare J2K/J2C codestreams. Shrunk on load
// through the resolution factor (each step halves both sides: the most steps that still cover
// the request, as JPEG's DCT scaling), and decoded a band at a time through OpenJPEG's decode
// area: a tiled picture a row of tiles at a time, an untiled one whole or, drawn large, in
// strips of one decoder that keeps its compressed data, so that what is held follows one band
// (limits.h), not the picture.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/decode/jp2/jp2_codec.h"
#include "platform/gdiplus/decode/jp2/jp2_colr.h"
#include "platform/gdiplus/decode/jp2/jp2_pixels.h"
#include "platform/gdiplus/decode/jp2/jp2_res.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/threads/shares.h"

namespace gdiplus {
namespace {

constexpr std::uint32_t kSinkBandRows = 16;
// Code-blocks (OpenJPEG's own pool) or a band's parts (the layer's shares) are decoded on
// this many threads at most.
constexpr unsigned kMaxThreads = threads::kMaxShares;
// Each part's decoder holds its own tile data and buffers: on a 24 MP photo in 1024-pixel
// tiles, four parts take about 0.7 of one part's time for a quarter more memory; eight gain
// little more time for as much memory again.
constexpr unsigned kMaxParts = 4;
// Each decoder keeps parameters and an index for every tile of the picture (1024 tiles of a
// few pixels cost 130 MB in one): a picture of more tiles than this is decoded by one decoder
// (a 24 MP photo in 256-pixel tiles has 390).
constexpr std::uint64_t kMaxTilesForParts = 512;

std::uint32_t CeilShift(std::uint32_t v, std::uint32_t shift) {
  return static_cast<std::uint32_t>((std::uint64_t{v} + (std::uint64_t{1} << shift) - 1) >> shift);
}

// The reference grid and its tiling, as the main header gives them.
struct Grid {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t tileX0 = 0, tileY0 = 0, tileWidth = 0, tileHeight = 0;
  std::uint32_t tilesAcross = 1, tilesDown = 1;
  std::uint32_t resolutions = 1;  // the fewest any component has
};

int Threads() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<int>(std::min(cores, kMaxThreads));
}

// A profile we can hand on: its header's size within the box, and its signature.
std::vector<std::uint8_t> UsableProfile(std::vector<std::uint8_t> icc) {
  if (icc.size() < 132) return {};
  const std::uint32_t stated = U32BigEndian(icc.data());
  if (stated < 132 || stated > icc.size() || std::memcmp(icc.data() + 36, "acsp", 4) != 0) {
    return {};
  }
  icc.resize(stated);
  return icc;
}

// The profile's colour space (bytes 16-19): a CMYK profile does not describe the RGB we make.
bool ProfileIsOf(const std::vector<std::uint8_t>& icc, const char* space) {
  return icc.size() >= 20 && std::memcmp(icc.data() + 16, space, 4) == 0;
}

class Jp2Decoder : public Decoder {
 public:
  Jp2Decoder(SourceFile file, Jp2Kind kind) : file_(std::move(file)), kind_(kind) {}

  Status ReadHeader() {
    Jp2Codec codec;
    if (!codec.Open(file_, kind_, 0, 1)) return UnknownImageFormat;
    const opj_image_t& image = *codec.image();
    if (image.numcomps == 0 || image.numcomps > limits::kMaxJp2Components) {
      return image.numcomps == 0 ? UnknownImageFormat : OutOfMemory;
    }
    if (image.x1 <= image.x0 || image.y1 <= image.y0) return UnknownImageFormat;
    if (const Status status = CheckSourceSize(image.x1 - image.x0, image.y1 - image.y0);
        status != Ok) {
      return status;
    }
    grid_ = {image.x0, image.y0, image.x1, image.y1};
    opj_codestream_info_v2_t* cstr = opj_get_cstr_info(codec.codec());
    if (cstr == nullptr) return UnknownImageFormat;
    grid_.tileX0 = cstr->tx0;
    grid_.tileWidth = cstr->tdx;
    grid_.tileY0 = cstr->ty0;
    grid_.tileHeight = cstr->tdy;
    grid_.tilesDown = cstr->th;
    grid_.tilesAcross = cstr->tw;
    grid_.resolutions = 32;
    for (std::uint32_t c = 0; c < cstr->nbcomps; ++c) {
      if (cstr->m_default_tile_info.tccp_info == nullptr) break;
      grid_.resolutions =
          std::min(grid_.resolutions, cstr->m_default_tile_info.tccp_info[c].numresolutions);
    }
    if (grid_.resolutions == 32 || grid_.resolutions == 0) grid_.resolutions = 1;
    opj_destroy_cstr_info(&cstr);
    if (grid_.tileWidth == 0 || grid_.tileHeight == 0 || grid_.tilesAcross == 0 ||
        grid_.tilesDown == 0) {
      return UnknownImageFormat;
    }
    if (std::uint64_t{grid_.tilesAcross} * grid_.tilesDown > limits::kMaxJp2Tiles) {
      return OutOfMemory;
    }

    components_ = image.numcomps;
    info_.width = grid_.x1 - grid_.x0;
    info_.height = grid_.y1 - grid_.y0;
    if (kind_ == Jp2Kind::Container) {
      info_.profile.icc = UsableProfile(ReadJp2Profile(file_));
      if (const auto resolution = ReadJp2Resolution(file_)) {
        info_.dpiX = resolution->x;
        info_.dpiY = resolution->y;
      }
    }
    if (ProfileIsOf(info_.profile.icc, "CMYK")) info_.profile.icc.clear();
    // The colr box's enumerated space is applied only at decoding; a grey picture is what
    // has fewer than three components.
    info_.profile.greyPixels = image.color_space == OPJ_CLRSPC_GRAY || image.numcomps <= 2;
    return Ok;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t minWidth, std::uint32_t minHeight) override {
    const std::uint32_t reduce = ReductionFor(minWidth, minHeight);
    const std::uint32_t left = CeilShift(grid_.x0, reduce);
    const std::uint32_t top = CeilShift(grid_.y0, reduce);
    const std::uint32_t width = CeilShift(grid_.x1, reduce) - left;
    const std::uint32_t height = CeilShift(grid_.y1, reduce) - top;

    // An untiled picture: one decoder for all its strips (it keeps the tile's compressed data
    // between them), OpenJPEG's threads on its code-blocks. A tiled one: each band's tile
    // columns split into parts decoded at once, each by a decoder of its own that skips the
    // tiles outside its area, since a tile at a reduced size has too few code-blocks to keep
    // several threads busy.
    const bool untiled = grid_.tilesDown == 1 && grid_.tilesAcross == 1;
    const unsigned parts =
        untiled
            ? 1
            : std::min<unsigned>({grid_.tilesAcross, kMaxParts, static_cast<unsigned>(Threads())});
    std::vector<Part> part(parts);
    bool begun = false;
    std::uint32_t delivered = 0;
    while (delivered < height) {
      const std::uint32_t bandEnd = BandEnd(top + delivered, reduce, top + height, width);
      const std::uint32_t areaTop = static_cast<std::uint32_t>(
          std::max<std::uint64_t>(grid_.y0, std::uint64_t{top + delivered} << reduce));
      const std::uint32_t areaBottom = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(grid_.y1, std::uint64_t{bandEnd} << reduce));
      const Status decoded = threads::RunShares(parts, [&](unsigned i) {
        const threads::RowRange columns = threads::ShareOf(grid_.tilesAcross, parts, i);
        const std::uint32_t areaLeft = static_cast<std::uint32_t>(std::max<std::uint64_t>(
            grid_.x0, grid_.tileX0 + std::uint64_t{columns.begin} * grid_.tileWidth));
        const std::uint32_t areaRight = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            grid_.x1, grid_.tileX0 + std::uint64_t{columns.end} * grid_.tileWidth));
        return DecodePart(part[i], untiled, reduce, parts == 1 ? Threads() : 1,
                          {areaLeft, areaTop, areaRight, areaBottom});
      });
      if (decoded != Ok) break;
      // The parts must tile the band exactly.
      std::uint32_t covered = 0;
      for (const Part& p : part) {
        if (p.rows->y0() != top + delivered || p.rows->height() != bandEnd - (top + delivered) ||
            p.rows->x0() != left + covered) {
          covered = 0;
          break;
        }
        covered += p.rows->width();
      }
      if (covered != width) break;
      if (!begun) {
        if (const Status status = sink.Begin(width, height, kSinkBandRows); status != Ok) {
          return status;
        }
        begun = true;
      }
      const std::uint32_t rows = bandEnd - (top + delivered);
      for (std::uint32_t y = 0; y < rows;) {
        const std::uint32_t count = std::min(kSinkBandRows, rows - y);
        std::uint8_t* out = sink.Next(count);
        if (out == nullptr) return GenericError;
        for (std::uint32_t r = 0; r < count; ++r) {
          for (const Part& p : part) {
            p.rows->Row(y + r, out + r * sink.Stride() + std::size_t{p.rows->x0() - left} * 3);
          }
        }
        sink.Commit(true);
        y += count;
      }
      delivered += rows;
    }
    // A band that does not decode ends the picture: what came before stays, white below.
    return begun ? Ok : GenericError;
  }

 private:
  struct Area {
    std::uint32_t left, top, right, bottom;  // on the full-resolution reference grid
  };
  struct Part {
    std::unique_ptr<Jp2Codec> codec;
    std::optional<Jp2BandRows> rows;
  };

  // One part of a band decoded into `part`, by the decoder it kept (an untiled picture's) or
  // a fresh one.
  Status DecodePart(Part& part, bool keep, std::uint32_t reduce, int threads,
                    const Area& area) const {
    part.rows.reset();
    if (part.codec == nullptr || !keep) {
      part.codec = std::make_unique<Jp2Codec>();
      if (!part.codec->Open(file_, kind_, reduce, threads)) return GenericError;
    }
    Jp2Codec& codec = *part.codec;
    if (!opj_set_decode_area(codec.codec(), codec.image(), static_cast<OPJ_INT32>(area.left),
                             static_cast<OPJ_INT32>(area.top), static_cast<OPJ_INT32>(area.right),
                             static_cast<OPJ_INT32>(area.bottom)) ||
        !opj_decode(codec.codec(), codec.stream(), codec.image())) {
      return GenericError;
    }
    const Jp2Reading reading = ReadingOf(*codec.image());
    if (!reading.valid) return GenericError;
    part.rows.emplace(*codec.image(), reading.channels);
    return Ok;
  }

  // The most halvings that still cover the request on both axes, within the resolutions the
  // codestream has.
  std::uint32_t ReductionFor(std::uint32_t minWidth, std::uint32_t minHeight) const {
    std::uint32_t reduce = 0;
    while (reduce + 1 < grid_.resolutions) {
      const std::uint32_t next = reduce + 1;
      const std::uint32_t w = CeilShift(grid_.x1, next) - CeilShift(grid_.x0, next);
      const std::uint32_t h = CeilShift(grid_.y1, next) - CeilShift(grid_.y0, next);
      if (w < minWidth || h < minHeight) break;
      reduce = next;
    }
    return reduce;
  }

  // Where the band starting at reduced row `from` ends: at the next tile row's start, and
  // where its samples reach kMaxJp2BandBytes.
  std::uint32_t BandEnd(std::uint32_t from, std::uint32_t reduce, std::uint32_t end,
                        std::uint32_t width) const {
    const std::uint64_t rowBytes = std::uint64_t{width} * components_ * sizeof(OPJ_INT32);
    const std::uint64_t rows =
        std::max<std::uint64_t>(kSinkBandRows, limits::kMaxJp2BandBytes / rowBytes);
    std::uint32_t bandEnd = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, from + rows));
    const std::uint64_t fullFrom = std::uint64_t{from} << reduce;
    if (fullFrom >= grid_.tileY0) {
      const std::uint64_t tile = (fullFrom - grid_.tileY0) / grid_.tileHeight;
      const std::uint64_t nextTile = grid_.tileY0 + (tile + 1) * grid_.tileHeight;
      if (nextTile < grid_.y1) {
        const std::uint32_t tileEnd = CeilShift(static_cast<std::uint32_t>(nextTile), reduce);
        if (tileEnd > from) bandEnd = std::min(bandEnd, tileEnd);
      }
    }
    return bandEnd;
  }

  SourceFile file_;
  Jp2Kind kind_;
  Grid grid_;
  std::uint32_t components_ = 1;
};

template <Jp2Kind kKind>
class Jp2DecoderOf final : public Jp2Decoder {
 public:
  explicit Jp2DecoderOf(SourceFile file) : Jp2Decoder(std::move(file), kKind) {}
};

}  // namespace

Status OpenJp2Decoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  return OpenIfHeaderReads<Jp2DecoderOf<Jp2Kind::Container>>(std::move(file), decoder);
}

Status OpenJ2kDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  return OpenIfHeaderReads<Jp2DecoderOf<Jp2Kind::Codestream>>(std::move(file), decoder);
}

}  // namespace gdiplus
