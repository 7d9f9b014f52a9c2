#!/usr/bin/python3
"""What the smoke test needs of Qt, through PyQt6:
  qt_helper.py picture PATH WIDTH HEIGHT   writes a JPEG of that size
  qt_helper.py size PATH                   prints "WIDTH HEIGHT" of a picture (0 0 if unreadable)
  qt_helper.py drag PATH...                a window titled "drag source"; a press in it starts a
                                           drag of the files as text/uri-list, as a file manager
"""
import sys

from PyQt6.QtCore import QByteArray, QMimeData, QUrl
from PyQt6.QtGui import QColor, QDrag, QGuiApplication, QImage
from PyQt6.QtWidgets import QApplication, QWidget


class DragSource(QWidget):
    def __init__(self, paths):
        super().__init__()
        self.uris = QByteArray(b"".join(
            QUrl.fromLocalFile(p).toEncoded() + b"\r\n" for p in paths))
        self.setWindowTitle("drag source")
        self.setFixedSize(120, 120)
        self.move(20, 20)

    def mousePressEvent(self, event):
        data = QMimeData()
        data.setData("text/uri-list", self.uris)
        drag = QDrag(self)
        drag.setMimeData(data)
        drag.exec()


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "picture":
        QGuiApplication(sys.argv[:1] + ["-platform", "offscreen"])
        image = QImage(int(args[1]), int(args[2]), QImage.Format.Format_RGB32)
        image.fill(QColor("tomato"))
        sys.exit(0 if image.save(args[0], "JPEG") else 1)
    if command == "size":
        QGuiApplication(sys.argv[:1] + ["-platform", "offscreen"])
        image = QImage(args[0])
        print(image.width(), image.height())
        return
    if command == "drag":
        app = QApplication(sys.argv[:1])
        source = DragSource(args)
        source.show()
        sys.exit(app.exec())
    sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
