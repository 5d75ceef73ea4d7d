#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace orvy {

namespace OrvyTest {

// A real PNG file of one colour, for the pictures a scripted backend serves.
// Header-only: it needs Qt's Gui module, which only the tests that draw link.
inline QByteArray pngBytes(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace OrvyTest

} // namespace orvy
