// SVG and SVGZ: what is taken for a document, the size it stands for, the drawing at the size
// asked for with transparency over white, the limits, and that nothing outside the document
// is read or fetched.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/decode/svg/svg_document.h"
#include "platform/gdiplus/limits.h"
#include "tests/imaging/fixtures/decode_test_support.h"
#include "tests/support/convert.h"

namespace decode_test {
namespace {

// Writes small documents to a temporary directory and opens them through gdiplus::OpenDecoder,
// which must already refuse the bad ones: UnknownImageFormat for markup that is no usable picture,
// OutOfMemory for what exceeds a limit. Where the drawing matters, the opened decoder goes on to
// DecodeWhole and single pixels are compared. The outline scan is also called directly on bytes in
// memory. kOpen is an unfinished root tag with a trailing space, so whoever appends to it adds the
// attributes and closes the tag.
const std::string kOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" )";

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Packs through the shell under one fixed name, so a second call with the same directory
// overwrites the first result. The path must not hold a single quote, which would end the quoting
// early.
std::string Gzip(const TempDir& dir, const std::string& path) {
  const std::string packed = dir / "packed.svgz";
  const std::string command = "gzip -c '" + path + "' > '" + packed + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return packed;
}

struct SizeCase {
  const char* name;
  std::string document;
  std::uint32_t width;
  std::uint32_t height;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SvgSize : public testing::TestWithParam<SizeCase> {};

TEST_P(SvgSize, IsTheDocumentsOwnOrTheDefault) {
  const SizeCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("doc.svg", Text(c.document));
  for (const std::string& file : {path, Gzip(dir, path)}) {
    std::unique_ptr<gdiplus::Decoder> decoder;
    ASSERT_EQ(gdiplus::OpenDecoder(file, decoder), Ok) << file;
    EXPECT_EQ(decoder->info().width, c.width);
    EXPECT_EQ(decoder->info().height, c.height);
  }
}

// Lengths become pixels at 96 to the inch, so 25.4mm and 1in both give 96, and fractions go up:
// 10.2 to 11, 3.5 to 4. A missing height follows the viewBox ratio, 100 * 480 / 640 = 75.
// Percentages give way to the viewBox size. With neither, the size is 300 x 150 whatever the
// content covers. The doctype case takes its width from an entity declared in the document itself.
INSTANTIATE_TEST_SUITE_P(
    Documents, SvgSize,
    testing::Values(
        SizeCase{"pixels", kOpen + R"(width="120" height="30"/>)", 120, 30},
        SizeCase{"fractions_round_up", kOpen + R"(width="10.2" height="3.5px"/>)", 11, 4},
        SizeCase{"millimetres", kOpen + R"(width="25.4mm" height="1in"/>)", 96, 96},
        SizeCase{"viewbox_alone", kOpen + R"(viewBox="0 0 640 480"/>)", 640, 480},
        SizeCase{"width_and_viewbox", kOpen + R"(width="100" viewBox="0 0 640 480"/>)", 100, 75},
        SizeCase{"percent_and_viewbox", kOpen + R"(width="50%" height="50%" viewBox="0 0 64 32"/>)",
                 64, 32},
        SizeCase{"nothing_stated", kOpen + R"(><rect width="900" height="900"/></svg>)", 300, 150},
        SizeCase{"prolog_comments_doctype",
                 "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made by hand > -->\n"
                 "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                 "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [ <!ENTITY w \"8\"> ]>\n" +
                     kOpen + R"(width="&w;" height="4"/>)",
                 8, 4},
        SizeCase{"prefixed_root",
                 R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="5" height="6"/>)", 5,
                 6}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// The document's root is judged in the bytes as they come: a root element cut anywhere is not
// decided yet, a complete one is.
TEST(SvgSniff, RootInAPrefix) {
  const std::string doc = "<?xml version=\"1.0\"?><!-- x --><svg width=\"4\" height=\"4\"/>";
  // A cut that leaves only the letters sv of the name must not pass for a complete root of another
  // kind. Undecided and svg are both accepted here.
  for (std::size_t cut = 0; cut <= doc.size(); ++cut) {
    const gdiplus::SvgOutline outline =
        gdiplus::ScanSvgOutline(reinterpret_cast<const std::uint8_t*>(doc.data()), cut);
    EXPECT_FALSE(outline.rootSeen && !outline.svgRoot) << cut;
  }
  const std::string html = "<!DOCTYPE html><html><body/></html>";
  const gdiplus::SvgOutline outline =
      gdiplus::ScanSvgOutline(reinterpret_cast<const std::uint8_t*>(html.data()), html.size());
  EXPECT_TRUE(outline.rootSeen);
  EXPECT_FALSE(outline.svgRoot);
}

TEST(SvgSniff, OtherMarkupAndBrokenDocumentsAreNoPictures) {
  TempDir dir;
  // In order: svg only as text, a longer name that begins with svg, a root inside a comment, a
  // lone bracket, an end tag that closes the wrong element, and a zero width. The last two have a
  // proper root, yet must fail at open and not at the first draw.
  for (const std::string& text :
       {std::string("<html><body>svg</body></html>"), std::string("<?xml version=\"1.0\"?><svgx/>"),
        std::string("<!-- <svg width=\"4\" height=\"4\"/> -->"), std::string("   <"),
        kOpen + R"(width="4" height="4"><rect></svg>)", kOpen + R"(width="0" height="4"/>)"}) {
    std::unique_ptr<gdiplus::Decoder> decoder;
    EXPECT_EQ(gdiplus::OpenDecoder(dir.Write("doc.svg", Text(text)), decoder), UnknownImageFormat)
        << text;
  }
}

TEST(SvgLimits, DeepNestingManyElementsAndInflationBombsAreRefused) {
  TempDir dir;
  std::string deep = kOpen + R"(width="4" height="4">)";
  // The loop includes its bound, so there is one g more than the limit, besides the root.
  for (std::uint32_t i = 0; i <= gdiplus::limits::kMaxSvgNesting; ++i) deep += "<g>";
  for (std::uint32_t i = 0; i <= gdiplus::limits::kMaxSvgNesting; ++i) deep += "</g>";
  deep += "</svg>";
  std::string many = kOpen + R"(width="4" height="4">)";
  // Siblings keep the depth at two, so the nesting limit plays no part in this refusal.
  for (std::uint32_t i = 0; i <= gdiplus::limits::kMaxSvgElements; ++i) many += "<g/>";
  many += "</svg>";
  std::unique_ptr<gdiplus::Decoder> decoder;
  EXPECT_EQ(gdiplus::OpenDecoder(dir.Write("deep.svg", Text(deep)), decoder), OutOfMemory);
  EXPECT_EQ(gdiplus::OpenDecoder(dir.Write("many.svg", Text(many)), decoder), OutOfMemory);

  // A few kilobytes of gzip that inflate past the document limit.
  const std::string bomb = dir / "bomb.svgz";
  // head alone supplies as many bytes as the limit allows, and the tags around them carry the
  // inflated size past it. The limit has to hold for what comes out of gzip, not for the file's
  // length.
  const std::string command = "(printf '" + kOpen + R"(width=\"4\" height=\"4\">'; head -c )" +
                              std::to_string(gdiplus::limits::kMaxSvgDocumentBytes) +
                              " /dev/zero | tr '\\\\0' ' '; printf '</svg>') | gzip -c > '" + bomb +
                              "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(gdiplus::OpenDecoder(bomb, decoder), OutOfMemory);
}

// Red on the left half, nothing on the right: drawn at the size asked for, not at its own and
// then enlarged, so the edge stays sharp, and the transparent half is white.
TEST(SvgDraw, AtTheSizeAskedForOverWhite) {
  TempDir dir;
  const std::string path = dir.Write(
      "half.svg", Text(kOpen + R"(width="10" height="5"><rect width="5" height="5" fill="red"/>)"
                               R"(<rect x="5" width="5" height="5" fill="blue" opacity="0.5"/>)"
                               "</svg>"));
  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(path, decoder), Ok);
  gdiplus::RgbImage image;
  // Both sides must reach what is asked and the shape is kept, so the larger scale wins: 400 / 10
  // = 40 against 100 / 5 = 20, which gives 400 x 200.
  ASSERT_EQ(test_support::DecodeWhole(*decoder, image, 400, 100), Ok);
  ASSERT_EQ(image.width, 400u);
  ASSERT_EQ(image.height, 200u);
  // The two rects meet at x = 5, which is column 5 * 40 = 200, so column 199 must be unmixed red.
  EXPECT_EQ(PixelAt(image, 199, 100), kRed);
  // Blue at opacity 0.5 over white leaves 127.5 of red and green, so either rounding is accepted.
  EXPECT_TRUE(Near(PixelAt(image, 200, 100), Rgb{127, 127, 255}, 1));
  EXPECT_TRUE(Near(PixelAt(image, 399, 0), Rgb{127, 127, 255}, 1));
  // Asked for less than its own size, it is drawn smaller.
  ASSERT_EQ(test_support::DecodeWhole(*decoder, image, 4, 1), Ok);
  EXPECT_EQ(image.width, 4u);
  EXPECT_EQ(image.height, 2u);
}

// A listening socket on the loopback interface: whether anything connected to it.
class Listener {
 public:
  Listener() {
    // Non-blocking, so that accept in Connected returns at once when nobody has connected instead
    // of hanging the test.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero, which makes the system choose a free one; getsockname reads it back
    // and so must follow the bind.
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 4);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(fd_); }
  int port() const { return port_; }
  bool Connected() const {
    // The kernel completes connections into the backlog by itself, so a fetch made earlier is
    // still found here. Each call takes one of them off the queue.
    const int accepted = accept(fd_, nullptr, nullptr);
    if (accepted >= 0) close(accepted);
    return accepted >= 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Pictures, styles, fonts, entities and inclusions from beside the document, from elsewhere on
// disk and from the network: none is loaded, the rest of the document is drawn.
TEST(SvgReferences, NothingOutsideTheDocumentIsReadOrFetched) {
  TempDir dir;
  // The picture must exist and be red: a missing file would leave white too and prove nothing.
  ASSERT_TRUE(test_support::Convert("-size 8x8 xc:red", dir / "red.png"));
  const std::string red = dir / "red.png";
  Listener listener;
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.port());
  // Each drawn reference has a band ten pixels wide: the relative name at 0, the file URL at 10,
  // the http URL at 20, the use element at 30. A local file that was loaded would turn its band
  // red. Nothing is served over http, so the listener is what catches those requests.
  const std::string document =
      kOpen +
      R"(xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:xi="http://www.w3.org/2001/XInclude" )"
      R"(width="40" height="10"><style>@import url(")" +
      url + R"(/style.css); @font-face { font-family: F; src: url(")" + url +
      R"(/f.ttf"); }</style>)"
      R"(<image x="0" width="10" height="10" xlink:href="red.png"/>)"
      R"(<image x="10" width="10" height="10" xlink:href="file://)" +
      red + R"("/>)" + R"(<image x="20" width="10" height="10" xlink:href=")" + url +
      R"(/red.png"/>)" + R"(<use x="30" xlink:href="other.svg#a"/>)" + R"(<xi:include href=")" +
      url +
      R"(/include.svg"/>)"
      R"(<rect x="39" width="1" height="10" fill="blue"/></svg>)";
  const std::string path = dir.Write("refs.svg", Text(document));
  dir.Write("other.svg",
            Text(kOpen + R"(><rect id="a" width="10" height="10" fill="red"/></svg>)"));

  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(path, decoder), Ok);
  gdiplus::RgbImage image;
  ASSERT_EQ(test_support::DecodeWhole(*decoder, image, 40, 10), Ok);
  for (std::uint32_t x : {5u, 15u, 25u, 35u}) EXPECT_EQ(PixelAt(image, x, 5), kWhite) << x;
  // The blue strip comes last in the document, so it shows that drawing went on past the
  // references.
  EXPECT_EQ(PixelAt(image, 39, 5), kBlue);
  EXPECT_FALSE(listener.Connected());

  // An external entity that the document uses makes it no document librsvg will draw.
  for (const std::string& entity : {"file://" + red, url + "/entity"}) {
    const std::string withEntity = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY e SYSTEM \"" +
                                   entity + "\"> ]>\n" + kOpen +
                                   R"(width="4" height="4"><text>&e;</text></svg>)";
    // Leaving the entity unexpanded is not enough here: the whole document is refused at open, for
    // a local file and for a network address alike.
    EXPECT_EQ(gdiplus::OpenDecoder(dir.Write("entity.svg", Text(withEntity)), decoder),
              UnknownImageFormat);
  }
  EXPECT_FALSE(listener.Connected());
}

}  // namespace
}  // namespace decode_test
