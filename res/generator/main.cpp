// velmora_skin_generator RES_DIR
// Redraws RES_DIR/skin.bmp and RES_DIR/icon.ico, and prints where each element's ink landed so
// the layout can be checked against the boxes in skin_picture.h.
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>

#include "dib_files.h"
#include "icon_picture.h"
#include "skin_picture.h"

namespace {

// Loaded by path, so the outlines are DejaVu Sans whatever fontconfig would pick.
constexpr char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

  const QImage skin = DrawSkin(family);
  Report("to resize", InkBox(skin, QRect(0, 0, 170, 40)), kTopText);
  Report("bull's-eye", InkBox(skin, QRect(0, 40, 200, 120)), kBullseyeBox);
  Report("drag files here", InkBox(skin, QRect(0, 160, 200, 40)), kBottomText);
  Report("close glyph", InkBox(skin, QRect(170, 0, 30, 30)), kCloseGlyph);

  if (!WriteBmp24(skin, out.filePath("skin.bmp")) ||
      !WriteIco8(DrawIcon(), out.filePath("icon.ico"))) {
    std::fprintf(stderr, "cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
