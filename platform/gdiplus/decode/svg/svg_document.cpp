/*
 * Turns a source file into the XML bytes of an SVG, or a status that says why not. ReadSvgDocument
 * reads the file whole, passes gzip bytes through Inflate, and judges the result by the outline
 * that OutlineScan collects in a single forward walk. Inflate uses the same scan on its partial
 * output, to turn away other gzip files early. The scan is no XML parser: it does not match end
 * tags to start tags, and markup that never closes simply ends the walk.
 */
#include "platform/gdiplus/decode/svg/svg_document.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

// Output grows by at most this much per pass, so a foreign gzip file is usually refused after one
// piece rather than after inflating whole.
constexpr std::size_t kInflatePiece = 256 * 1024;

bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipBom(const std::uint8_t* bytes, std::size_t size) {
  return size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
}

bool IsGzip(const std::uint8_t* bytes, std::size_t size) {
  return size >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// Walks the markup, tag by tag. Positions past the end mean "not found" and end the walk.
class OutlineScan {
 public:
  OutlineScan(const std::uint8_t* bytes, std::size_t size) : b_(bytes), size_(size) {}

  SvgOutline Run() {
    SvgOutline outline;
    std::uint32_t depth = 0;
    bool rootSeen = false;
    std::size_t at = SkipBom(b_, size_);
    while (at < size_) {
      if (b_[at] != '<') {
        // Before the root only white space may stand between the prolog's parts.
        if (!rootSeen && !IsSpace(b_[at])) return outline;
        // Inside the root, text is skipped in one go; before it, each byte has to be checked for
        // white space.
        at = rootSeen ? Find(at, "<") : at + 1;
        continue;
      }
      // The order of these tests matters: `<!--` and `<![CDATA[` also begin with `<!`, and would
      // be taken for declarations if that were tested first.
      if (Starts(at, "<?")) {
        at = After(at + 2, "?>");
      } else if (Starts(at, "<!--")) {
        at = After(at + 4, "-->");
      } else if (Starts(at, "<![CDATA[")) {
        at = After(at + 9, "]]>");
      } else if (Starts(at, "<!")) {
        if (rootSeen) return outline;  // a declaration inside the document is no XML
        at = AfterDeclaration(at + 2);
      } else if (Starts(at, "</")) {
        // A stray end tag at depth 0 is ignored; the unsigned depth would otherwise wrap around.
        if (depth > 0) --depth;
        at = After(at + 2, ">");
      } else {
        const std::size_t nameEnd = NameEnd(at + 1);
        if (!rootSeen) {
          if (nameEnd == size_) return outline;  // the bytes end inside its name
          rootSeen = outline.rootSeen = true;
          outline.svgRoot = IsSvgName(at + 1, nameEnd);
          if (!outline.svgRoot) return outline;
        }
        bool selfClosing = false;
        at = AfterTag(nameEnd, selfClosing);
        ++outline.elements;
        // A self-closing element counts as an element but adds no depth: `<svg><g/></svg>` gives
        // elements 2 and deepest 1.
        if (!selfClosing) outline.deepest = std::max(outline.deepest, ++depth);
        if (outline.deepest > limits::kMaxSvgNesting ||
            outline.elements > limits::kMaxSvgElements) {
          outline.withinLimits = false;
          return outline;
        }
      }
    }
    return outline;
  }

 private:
  bool Starts(std::size_t at, const char* text) const {
    const std::size_t n = std::strlen(text);
    return at + n <= size_ && std::memcmp(b_ + at, text, n) == 0;
  }
  std::size_t Find(std::size_t at, const char* text) const {
    for (; at < size_; ++at) {
      if (Starts(at, text)) return at;
    }
    return size_;
  }
  std::size_t After(std::size_t at, const char* text) const {
    const std::size_t found = Find(at, text);
    // Without a match the result is size_, not size_ plus the text's length, so the caller's loop
    // ends there.
    return found == size_ ? size_ : found + std::strlen(text);
  }
  std::size_t NameEnd(std::size_t at) const {
    while (at < size_ && !IsSpace(b_[at]) && b_[at] != '/' && b_[at] != '>') ++at;
    return at;
  }
  // `svg`, or `prefix:svg`.
  bool IsSvgName(std::size_t begin, std::size_t end) const {
    const std::uint8_t* colon =
        static_cast<const std::uint8_t*>(std::memchr(b_ + begin, ':', end - begin));
    // For `a:svg` begin moves from the `a` to the `s`, which leaves the three bytes to compare.
    if (colon != nullptr) begin = static_cast<std::size_t>(colon - b_) + 1;
    return end - begin == 3 && std::memcmp(b_ + begin, "svg", 3) == 0;
  }
  // Past the tag's closing `>`, attribute values (which may hold `>`) skipped whole.
  std::size_t AfterTag(std::size_t at, bool& selfClosing) const {
    std::uint8_t quote = 0;
    for (; at < size_; ++at) {
      const std::uint8_t c = b_[at];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        // The byte before is always there, since a `<` precedes every position scanned. In `<a
        // b="x/">` it is the quote, so the slash in the value does not count.
        selfClosing = b_[at - 1] == '/';
        return at + 1;
      }
    }
    return size_;
  }
  // A DOCTYPE and its internal subset: quoted strings, comments and brackets passed over.
  std::size_t AfterDeclaration(std::size_t at) const {
    // A `>` inside the brackets ends an inner declaration, not the DOCTYPE: in `<!DOCTYPE svg
    // [<!ENTITY a "b">]>` the first one is met at bracket depth 1 and passed over.
    int brackets = 0;
    std::uint8_t quote = 0;
    for (; at < size_; ++at) {
      const std::uint8_t c = b_[at];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (Starts(at, "<!--")) {
        // One short of the position after the comment, because the loop's own increment follows;
        // for an unclosed comment that lands on size_ and ends the loop.
        at = After(at + 4, "-->") - 1;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        if (brackets > 0) --brackets;
      } else if (c == '>' && brackets == 0) {
        return at + 1;
      }
    }
    return size_;
  }

  const std::uint8_t* b_;
  std::size_t size_;
};

// The gzip member inflated, at most kMaxSvgDocumentBytes of it; UnknownImageFormat as soon as
// what has come out has a root element other than `svg` (any gzip file is tried as SVGZ).
Status Inflate(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& xml) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return OutOfMemory;
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  xml.clear();
  int code = Z_OK;
  bool rootDecided = false;
  while (code == Z_OK) {
    // Output that has filled the limit without reaching the stream's end is refused. This also
    // keeps the next piece above zero bytes.
    if (xml.size() >= limits::kMaxSvgDocumentBytes) {
      inflateEnd(&z);
      return OutOfMemory;
    }
    const std::size_t had = xml.size();
    const std::size_t piece =
        std::min<std::size_t>(kInflatePiece, limits::kMaxSvgDocumentBytes - had);
    xml.resize(had + piece);
    // Set anew on each pass, as the resize may have moved the buffer.
    z.next_out = xml.data() + had;
    z.avail_out = static_cast<uInt>(piece);
    code = inflate(&z, Z_NO_FLUSH);
    // Cut back to the bytes really written, so that the scan below and the next pass never see the
    // zero filling.
    xml.resize(had + piece - z.avail_out);
    if (!rootDecided) {
      // Scans from the start again while the root's name is still incomplete; once it is known,
      // later pieces are not scanned here.
      const SvgOutline outline = ScanSvgOutline(xml.data(), xml.size());
      rootDecided = outline.rootSeen;
      if (rootDecided && !outline.svgRoot) {
        inflateEnd(&z);
        return UnknownImageFormat;
      }
    }
    if (code == Z_BUF_ERROR && z.avail_out != 0) break;  // the input ended early
    if (code == Z_BUF_ERROR) code = Z_OK;
  }
  inflateEnd(&z);
  // A cut member keeps what inflated; librsvg decides whether that is still a document.
  return code == Z_STREAM_END || code == Z_BUF_ERROR ? Ok : UnknownImageFormat;
}

}  // namespace

SvgOutline ScanSvgOutline(const std::uint8_t* bytes, std::size_t size) {
  return OutlineScan(bytes, size).Run();
}

Status ReadSvgDocument(SourceFile& file, std::vector<std::uint8_t>& xml) {
  // Checked before the allocation, so the file's stated size cannot ask for more than the limit.
  if (file.size() > limits::kMaxSvgDocumentBytes) return OutOfMemory;
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(file.size()));
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  if (file.ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) return UnknownImageFormat;
  if (IsGzip(bytes.data(), bytes.size())) {
    std::vector<std::uint8_t> inflated;
    try {
      if (const Status status = Inflate(bytes, inflated); status != Ok) return status;
    } catch (const std::bad_alloc&) {
      return OutOfMemory;
    }
    bytes.swap(inflated);
  }
  // Needed for inflated bytes too: the scans in Inflate stop mattering once the root is known and
  // do not check the limits.
  const SvgOutline outline = ScanSvgOutline(bytes.data(), bytes.size());
  if (!outline.svgRoot) return UnknownImageFormat;
  if (!outline.withinLimits) return OutOfMemory;
  // The caller's vector changes on success alone; each earlier return leaves it as it was.
  xml.swap(bytes);
  return Ok;
}

}  // namespace gdiplus
