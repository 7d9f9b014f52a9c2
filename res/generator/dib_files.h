// The two file formats the generator writes, laid out by hand so that their exact form (header
// size, bit depth, row order, palette) is ours and not an image library's choice.
#pragma once

#include <QImage>
#include <QString>

// A 24-bit BI_RGB .bmp, bottom-up, with a 40-byte BITMAPINFOHEADER and no colour table.
bool WriteBmp24(const QImage& image, const QString& path);

// A one-image .ico: the image as an 8-bit palette DIB (256 colours) with its AND mask.
// Pixels less than half opaque become transparent; the others are matched to a palette of
// white-to-blue and white-to-grey ramps, the only colours the icon is drawn with.
bool WriteIco8(const QImage& image, const QString& path);
