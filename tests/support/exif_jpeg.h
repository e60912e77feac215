#pragma once

// A JPEG file whose EXIF block carries an orientation, for tests of pictures drawn upright.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

// The image as a JPEG with an APP1 segment holding only the orientation tag (6: turn a quarter
// clockwise to show it upright).
inline QByteArray exifOrientedJpeg(const QImage &image, quint16 orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 95))
        return {};
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"
                                          "0001"
                                          "011200030000000100000000"
                                          "00000000");
    qToBigEndian<quint16>(orientation, tiff.data() + 18);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1") + QByteArray(2, '\0') + exif;
    qToBigEndian<quint16>(quint16(exif.size() + 2), segment.data() + 2);
    jpeg.insert(2, segment);
    return jpeg;
}
