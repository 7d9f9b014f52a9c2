// Every limit of the imaging layer, in one place, with its reason: what a source, a bitmap or
// a part of a file may claim, and what a decoder holds at once. A source beyond them does not
// load; a bitmap beyond them is not created. Neither may crash or exhaust memory.
//
// Drawing streams a source's rows through the scaler, so a source's size does not decide how
// much memory a drawing takes (a few rows; see README.md for the formats that hold more).
// What the source limits guard against is time and absurd headers: a few kilobytes that
// claim billions of pixels would still be decoded row by row for minutes.
#pragma once

#include <cstdint>

namespace gdiplus::limits {

// Real photos and stitched panoramas reach a few hundred megapixels, which decode in tens of
// seconds. Anything above is refused at load time, which is what stops decompression bombs
// (a few kilobytes of PNG or GIF that claim billions of pixels) from keeping a drop busy for
// hours; the formats that are decoded whole (interlaced PNG and GIF, RLE BMP) also stay
// within what a desktop can hold (1.5 GB of RGB, 2 GB of RGBA, at 500 MP).
inline constexpr std::uint64_t kMaxSourcePixels = 500'000'000;
// A side beyond 2^18 is no photograph even as a panorama strip (262144 × 1900 is 500 MP).
inline constexpr std::uint32_t kMaxSourceSide = 1u << 18;

// The target bitmap is held whole, 3 bytes a pixel, and the user can type any number into the
// size dialog: 500 MP is 1.5 GB.
inline constexpr std::uint64_t kMaxTargetPixels = 500'000'000;
inline constexpr std::uint32_t kMaxTargetSide = 1u << 18;
constexpr bool TargetFits(std::uint32_t width, std::uint32_t height) {
  return width <= kMaxTargetSide && height <= kMaxTargetSide &&
         std::uint64_t{width} * height <= kMaxTargetPixels;
}

// A file is read whole into memory by some decoders; no image file we accept is larger.
inline constexpr std::uint64_t kMaxSourceFileBytes = 2'000'000'000;

// An embedded ICC profile is held with the loaded image and parsed by Little CMS. Matrix
// profiles of cameras and displays are a few kilobytes, the largest printing (CMYK) profiles
// a few megabytes; a larger one is ignored, as a damaged one is. 8 MiB also fits the 255
// APP2 markers a JPEG copy can carry it in.
inline constexpr std::uint32_t kMaxIccProfileBytes = 8u << 20;

// The photo's own record (EXIF, XMP, IPTC) is held with the loaded image until the copy is
// written. A camera's EXIF fits one 64 KiB JPEG marker, and an editor's XMP packet is rarely
// past a few hundred kilobytes; a block larger than this is left behind, as a damaged one is.
inline constexpr std::uint32_t kMaxMetadataBlockBytes = 1u << 20;

// ---- the decoder worker ----------------------------------------------------------------

// A worker's address space: above what the limits here let one source take (a 500 MP
// interlaced PNG held whole as RGBA is 2 GB, a 500 MP target 1.5 GB, beside them the codecs'
// own state and every thread's stack) and well below a desktop's memory, so that a file that
// gets past them costs its own worker, not the machine.
inline constexpr std::uint64_t kWorkerAddressSpaceBytes = 8ull << 30;
// Processor time one worker may take, all its threads together: a 500 MP photo decodes in
// under a minute of one core; a file that keeps a decoder busy ten times as long is a trap.
inline constexpr unsigned kWorkerCpuSeconds = 600;
// A worker that hands over nothing this long (no answer, and no sign that it is still at work:
// it says so every second while its processor time grows) is ended and its file passed over.
inline constexpr unsigned kWorkerSilenceSeconds = 20;

// ---- per codec ----------------------------------------------------------------------------

// PNG metadata (text, ICC profiles, EXIF) is held in memory while the header is read. Real
// ICC profiles and XMP packets stay well below a few megabytes; 64 MiB for one chunk and
// 128 MiB for all of them keep a hostile file from making us hold gigabytes of comments.
inline constexpr std::uint32_t kMaxPngChunkBytes = 64u << 20;
inline constexpr std::uint32_t kMaxPngChunkCacheBytes = 128u << 20;
// Thousands of tiny chunks cost time, not memory; no real file has more than a few hundred
// ancillary chunks.
inline constexpr int kMaxPngChunkCount = 10'000;

// A GIF frame may reach past its screen and is clipped there, but its LZW data is decoded
// whole, clipped or not: a 1 x 1 screen must not carry a frame of four billion pixels.
inline constexpr std::uint64_t kMaxGifFramePixels = kMaxSourcePixels;

// A progressive JPEG re-reads the whole image for every scan; real encoders write about ten.
// Libjpeg-turbo's own fuzzers stop at 500, and so do we: beyond it a few kilobytes of empty
// scans can keep a decoder busy for minutes.
inline constexpr int kMaxJpegScans = 500;

// libtiff decodes a strip or tile whole, and layouts other than plain RGB strips take it again
// as a band of RGBA rows (4 bytes a pixel). Writers keep strips to a few kilobytes; scanners'
// single-strip files reach a few hundred megabytes (plain RGB ones are then read row by
// row). Beyond 1 GiB for either, or for any one allocation inside libtiff, the file is
// refused: a 1 KB file can claim a strip of 4 GB.
inline constexpr std::uint64_t kMaxTiffStripBytes = 1ull << 30;
// Plain RGB strips up to this size are decoded whole, straight into the rows they make up;
// larger ones row by row, so a scanner's single strip is never held whole.
inline constexpr std::uint64_t kMaxTiffStripBandBytes = 4u << 20;

// A WebP file is a list of chunks, and its EXIF and XMP chunks come after the pixels (after
// every frame of an animation): the list is walked header by header at open time, one read
// each. Real files have a handful of chunks, animations one per frame; beyond 65536 the
// walk stops and what lies further (the photo's record of a very long animation) is not seen.
inline constexpr std::uint32_t kMaxWebpChunks = 65'536;

// An icon's directory is read whole and every entry's header looked at, to find the largest.
// Real icons list a few dozen entries (each size at two or three colour depths); the count
// field goes to 65535, which is 1 MiB of directory and as many header reads.
inline constexpr std::uint32_t kMaxIconEntries = 256;
// A DIB entry is at most 256 on a side (the directory's byte, 0 standing for 256). Larger PNG
// entries are listed with a 0 too; the largest icons in use are 1024 on a side, and 4096 keeps
// an entry's decode (held whole when interlaced: 64 MiB of RGBA) far from what a source may
// cost.
inline constexpr std::uint32_t kMaxIconPngSide = 4096;

// The largest frame any AV1 level allows (levels 6.x: 8192 x 4352 samples, 16384 on a side).
// libavif scales a frame to the size its item's header states; below this, a lying header can
// cost no more than a real picture would. Larger pictures are grids, which go to libheif.
inline constexpr std::uint32_t kMaxAv1FramePixels = 35'651'584;
inline constexpr std::uint32_t kMaxAv1FrameSide = 16384;
// Frames an AVIF sequence may list: its sample table is read whole at open, though only the
// first frame is shown.
inline constexpr std::uint32_t kMaxAvifSequenceFrames = 1u << 16;
// A HEIF file lists a handful of metadata items (EXIF, XMP); past this many the rest are not
// looked at.
inline constexpr int kMaxHeifMetadataBlocks = 16;

// An SVG document is read whole (a gzip-compressed one is inflated first, to at most this) and
// parsed into librsvg's tree. Drawings exported by editors and the desktop's wallpapers are a
// few megabytes; a larger document, or a few kilobytes of gzip that inflate beyond it, is
// refused.
inline constexpr std::uint64_t kMaxSvgDocumentBytes = 64ull << 20;
// Elements nested deeper than this, or more elements than this in all, are refused before
// librsvg parses them: editors nest groups a few dozen deep, and the deepest real documents
// (maps, exported diagrams) stay far below; libxml2 stops at 256 itself and librsvg at a
// million elements, so ours are the ones a hostile document meets first, with a defined
// outcome.
inline constexpr std::uint32_t kMaxSvgNesting = 200;
inline constexpr std::uint32_t kMaxSvgElements = 500'000;
// A drawing is drawn at the size the copy needs, not its own: cairo's surfaces stop at 32767 on
// a side, and the drawing is rendered in bands of at most this many bytes (4 a pixel), each
// band a pass over the whole document, so that a large copy does not hold its source whole.
inline constexpr std::uint32_t kMaxSvgDrawnSide = 32'767;
inline constexpr std::uint64_t kMaxSvgBandBytes = 64ull << 20;

// OpenJPEG holds a tile's compressed data whole and its decoded samples as 32-bit integers per
// component (12 bytes an RGB pixel). A picture is decoded a band at a time: a row of tiles, and
// where a band's samples would pass this (an untiled picture drawn large), a strip of rows
// that stays within it, so that memory follows the band, not the picture. OpenJPEG's decode of
// part of a tile costs more per row than its decode of a whole one, so bands are no smaller
// than this needs: a 24 MP photo shrunk for an 800-pixel copy is one band.
inline constexpr std::uint64_t kMaxJp2BandBytes = 64ull << 20;
// OpenJPEG keeps parameters and an index per tile, and each band's decoders read every
// tile-part header before theirs; the codestream allows 65535 tiles, of one pixel if it likes
// (120 x 120 such tiles cost 15 s and 780 MB; 4096 cost 1.7 s and 300 MB). Writers tile at 256
// to 1024 pixels: a 500 MP picture in 512-pixel tiles has about 1900.
inline constexpr std::uint32_t kMaxJp2Tiles = 4096;
// More components than this are no picture we draw (colour and alpha are four).
inline constexpr std::uint32_t kMaxJp2Components = 16;

}  // namespace gdiplus::limits
