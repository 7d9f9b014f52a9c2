/*
 * Builds a bitmap file and an icon file byte by byte in memory. Both writers convert the picture
 * to a known pixel format, append the headers and then the rows from the bottom up, and hand the
 * finished buffer to Save. They share the info header and the stride rule. The offsets and sizes
 * in the headers are computed before any row is written, so they must agree with what the loops
 * append.
 */
#include "dib_files.h"

#include <QByteArray>
#include <QSaveFile>
#include <QVector>
#include <climits>

#include "bullseye.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPaletteSize = 256;
constexpr int kPixelsPerMetre = 3780;  // 96 dpi

// Low byte first, as both formats require on any host; Put32 builds on this, so 0x12345678 goes
// out as 78 56 34 12.
void Put16(QByteArray& out, int value) {
  out.append(char(value & 0xFF));
  out.append(char((value >> 8) & 0xFF));
}
void Put32(QByteArray& out, qint64 value) {
  Put16(out, int(value & 0xFFFF));
  Put16(out, int((value >> 16) & 0xFFFF));
}

void PutInfoHeader(QByteArray& out, int width, int height, int bitCount, int imageSize,
                   int coloursUsed) {
  Put32(out, kInfoHeaderSize);
  Put32(out, width);
  Put32(out, height);  // positive: rows bottom-up
  Put16(out, 1);       // planes
  Put16(out, bitCount);
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, kPixelsPerMetre);
  Put32(out, kPixelsPerMetre);
  Put32(out, coloursUsed);
  Put32(out, 0);  // all colours important
}

// Bytes per row, rounded up to a multiple of four: 11 pixels at 24 bits are 264 bits, (264 + 31) /
// 32 = 9 words, so 36 bytes for 33 of pixels.
int RowStride(int width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Written to a temporary file and renamed: a failed run leaves the old file in place.
bool Save(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Both ramps start at white, which is stored once. They add at most 193 colours after index 0, so
// the resize only pads with black and cuts nothing.
QVector<QRgb> IconPalette() {
  QVector<QRgb> palette{qRgb(0, 0, 0)};  // index 0: what transparent pixels hold
  auto ramp = [&palette](QRgb to, int steps) {
    for (int i = 0; i <= steps; ++i) {
      double t = double(i) / steps;
      auto mix = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
      QRgb colour = qRgb(mix(255, qRed(to)), mix(255, qGreen(to)), mix(255, qBlue(to)));
      if (!palette.contains(colour)) palette.append(colour);
    }
  };
  ramp(kBullseyeBlue, 128);
  ramp(qRgb(160, 160, 160), 64);
  palette.resize(kPaletteSize, qRgb(0, 0, 0));
  return palette;
}

// The search starts at 1 so that an opaque pixel never gets the index kept for transparent ones.
// On a tie the lower index wins.
int NearestIndex(const QVector<QRgb>& palette, QRgb colour) {
  int best = 1;
  int bestDistance = INT_MAX;
  for (int i = 1; i < palette.size(); ++i) {
    int dr = qRed(palette[i]) - qRed(colour);
    int dg = qGreen(palette[i]) - qGreen(colour);
    int db = qBlue(palette[i]) - qBlue(colour);
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

}  // namespace

bool WriteBmp24(const QImage& source, const QString& path) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int stride = RowStride(image.width(), 24);
  const int imageSize = stride * image.height();
  QByteArray out;
  out.append("BM");
  // For a 200 x 200 picture: a stride of 600, 120000 bytes of rows, 120054 in the file.
  Put32(out, kFileHeaderSize + kInfoHeaderSize + imageSize);
  Put32(out, 0);  // reserved
  Put32(out, kFileHeaderSize + kInfoHeaderSize);
  PutInfoHeader(out, image.width(), image.height(), 24, imageSize, 0);
  for (int y = image.height() - 1; y >= 0; --y) {
    // Zero-filled, so the padding after the last pixel is already in place.
    QByteArray row(stride, '\0');
    for (int x = 0; x < image.width(); ++x) {
      QRgb pixel = image.pixel(x, y);
      row[3 * x] = char(qBlue(pixel));
      row[3 * x + 1] = char(qGreen(pixel));
      row[3 * x + 2] = char(qRed(pixel));
    }
    out.append(row);
  }
  return Save(path, out);
}

bool WriteIco8(const QImage& source, const QString& path) {
  // Unpremultiplied, so a half-opaque edge pixel is matched by its true colour; its alpha then
  // only decides the mask.
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int width = image.width();
  const int height = image.height();
  const int colourStride = RowStride(width, 8);
  const int maskStride = RowStride(width, 1);
  const int bitsSize = (colourStride + maskStride) * height;
  const int dibSize = kInfoHeaderSize + kPaletteSize * 4 + bitsSize;
  const QVector<QRgb> palette = IconPalette();

  QByteArray out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // icon
  Put16(out, 1);  // one image
  // One byte each: a side of 256 is stored as 0, which the format reads as 256.
  out.append(char(width));
  out.append(char(height));
  out.append(char(0));  // 0 means 256 colours
  out.append(char(0));
  Put16(out, 1);  // planes
  Put16(out, 8);  // bits per pixel
  Put32(out, dibSize);
  Put32(out, 6 + 16);  // the image follows the one-entry directory

  // An icon's DIB header counts the colour rows and the mask rows together.
  PutInfoHeader(out, width, 2 * height, 8, bitsSize, kPaletteSize);
  for (QRgb colour : palette) {
    out.append(char(qBlue(colour)));
    out.append(char(qGreen(colour)));
    out.append(char(qRed(colour)));
    out.append(char(0));
  }
  QByteArray mask;
  for (int y = height - 1; y >= 0; --y) {
    QByteArray colourRow(colourStride, '\0');
    QByteArray maskRow(maskStride, '\0');
    for (int x = 0; x < width; ++x) {
      QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) < 128) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        maskRow[x / 8] = char(maskRow[x / 8] | (0x80 >> (x % 8)));  // index 0, shown through
      } else {
        colourRow[x] = char(NearestIndex(palette, pixel));
      }
    }
    out.append(colourRow);
    mask.append(maskRow);
  }
  out.append(mask);
  return Save(path, out);
}
