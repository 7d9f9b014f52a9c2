// The files drawn for the desktop and for denser screens, beside the two Win32 ones: PNG
// pictures and the SVG icon. Each is written to a temporary file and renamed.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

bool WritePng(const QImage& image, const QString& path);
bool WriteBytes(const QByteArray& bytes, const QString& path);
