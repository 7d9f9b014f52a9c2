// velmora_skin_generator RES_DIR
// Redraws RES_DIR/skin.bmp and RES_DIR/icon.ico, the skin for denser screens
// (RES_DIR/skin@SCALEx.png) and the desktop's icons (RES_DIR/icons/), and prints where each
// element's ink landed so the layout can be checked against the boxes in skin_picture.h.
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>

#include "dib_files.h"
#include "icon_picture.h"
#include "picture_files.h"
#include "skin_picture.h"

namespace {

// Loaded by path, so the outlines are DejaVu Sans whatever fontconfig would pick.
constexpr char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The scales the window layer picks from for a screen's device pixel ratio.
constexpr qreal kDenseScales[] = {1.5, 2, 3};
// The icon theme's fixed sizes; "scalable" gets the SVG.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

void Report(const char* name, const QRect& ink, const QRect& wanted) {
  std::printf("%-16s ink rows %3d-%3d columns %3d-%3d   wanted rows %3d-%3d columns %3d-%3d%s\n",
              name, ink.top(), ink.bottom(), ink.left(), ink.right(), wanted.top(), wanted.bottom(),
              wanted.left(), wanted.right(), ink == wanted ? "" : "  <- differs");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RES_DIR\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));

  const int fontId = QFontDatabase::addApplicationFont(kFontFile);
  if (fontId < 0) {
    std::fprintf(stderr, "cannot load %s (Debian package fonts-dejavu-core)\n", kFontFile);
    return 1;
  }
  const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);

  bool written = true;
  auto report = [](const QImage& skin, qreal scale) {
    std::printf("skin at %gx\n", scale);
    auto box = [scale](const QRect& r) { return ScaledBox(r, scale); };
    Report("drag files here", InkBox(skin, box(QRect(0, 0, 177, 40))), box(kTopText));
    Report("bull's-eye", InkBox(skin, box(QRect(0, 40, 200, 120))), box(kBullseyeBox));
    Report("to resize", InkBox(skin, box(QRect(0, 160, 200, 40))), box(kBottomText));
    Report("close glyph", InkBox(skin, box(QRect(176, 0, 24, 30))), box(kCloseGlyph));
  };
  const QImage skin = DrawSkin(family);
  report(skin, 1);
  written = written && WriteBmp24(skin, out.filePath("skin.bmp"));
  for (qreal scale : kDenseScales) {
    const QImage dense = DrawDenseSkin(family, scale);
    report(dense, scale);
    written = written && WritePng(dense, out.filePath(QStringLiteral("skin@%1x.png").arg(scale)));
  }

  written = written && WriteIco8(DrawIcon(), out.filePath("icon.ico"));
  written = written && out.mkpath(QStringLiteral("icons"));
  for (int size : kIconSizes) {
    written =
        written && WritePng(DrawIcon(size), out.filePath(QStringLiteral("icons/%1.png").arg(size)));
  }
  written = written && WriteBytes(IconSvg(), out.filePath("icons/scalable.svg"));
  if (!written) {
    std::fprintf(stderr, "cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
