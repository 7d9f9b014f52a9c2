#include "picture_files.h"

#include <QSaveFile>

bool WritePng(const QImage& image, const QString& path) {
  QSaveFile file(path);
  // Opaque pictures are stored without alpha, so the window layer gets plain RGB rows.
  const QImage stored = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                                : image.convertToFormat(QImage::Format_RGB888);
  return file.open(QIODevice::WriteOnly) && stored.save(&file, "PNG") && file.commit();
}

bool WriteBytes(const QByteArray& bytes, const QString& path) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
