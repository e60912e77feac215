#include "exif_jpeg.h"
#include "messages/chat_attachment_image_cache.h"
#include "test_environment.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QUuid>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using TestEnvironment::scratchHome;
namespace Cache = ChatAttachmentImageCache;

namespace {

// A file name no other test uses, so the process-wide caches hold nothing for it.
QString freshPath(const char *extension)
{
    return scratchHome() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.'
        + QLatin1StringView(extension);
}

// A picture whose left half is red and right half blue.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    }
    return image;
}

QString writeImage(const QImage &image, const char *extension = "png")
{
    const QString path = freshPath(extension);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

std::optional<QImage> result(QFuture<std::optional<QImage>> future)
{
    future.waitForFinished();
    return future.result();
}

quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(QByteArrayView type, QByteArrayView data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    QByteArray body = type.toByteArray() + data.toByteArray();
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return chunk + body + crc;
}

} // namespace

TEST(AttachmentImages, TenConcurrentRequestsForOneImageDecodeOnce)
{
    const QString path = writeImage(halves(900, 600));
    const qsizetype before = Cache::decodeCount();
    QList<QFuture<std::optional<QImage>>> requests;
    for (int i = 0; i < 10; ++i)
        requests.append(Cache::loadAttachmentPreviewImage(path, 440));
    QList<QImage> images;
    for (QFuture<std::optional<QImage>> &request : requests) {
        const std::optional<QImage> image = result(request);
        ASSERT_TRUE(image);
        images.append(*image);
    }
    EXPECT_EQ(Cache::decodeCount(), before + 1);
    for (const QImage &image : images)
        EXPECT_EQ(image.constBits(), images.first().constBits()) << "one decoded image, shared";
    const auto again = Cache::loadAttachmentPreviewImage(path, 440);
    EXPECT_TRUE(again.isFinished()) << "held: answered at once";
    EXPECT_EQ(Cache::decodeCount(), before + 1);
}

TEST(AttachmentImages, PreviewSizesAreBoundedAndKeptApart)
{
    const QString path = writeImage(halves(1000, 500));
    const std::optional<QImage> small = result(Cache::loadAttachmentPreviewImage(path, 100));
    const std::optional<QImage> odd = result(Cache::loadAttachmentPreviewImage(path, 440.2));
    ASSERT_TRUE(small && odd);
    EXPECT_EQ(small->size(), QSize(320, 160)) << "never asked below 320";
    EXPECT_EQ(odd->size(), QSize(441, 220));
    EXPECT_TRUE(Cache::holdsPreview(Cache::attachmentImageCacheKey(path, Cache::previewKind, 100)));
    EXPECT_TRUE(Cache::holdsPreview(Cache::attachmentImageCacheKey(path, Cache::previewKind, 440.2)));
    const std::optional<QImage> full = result(Cache::loadAttachmentFullResolutionImage(path));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), QSize(1000, 500));
}

TEST(AttachmentImages, ExifRotatedJpegComesOutUpright)
{
    // Stored 60 by 30, left half red, with EXIF orientation 6: shown turned a quarter clockwise,
    // so upright it is 30 by 60 with the red half on top.
    const QByteArray jpeg = exifOrientedJpeg(halves(60, 30), 6);
    ASSERT_FALSE(jpeg.isEmpty());
    const QString path = freshPath("jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();

    for (const std::optional<QImage> &image : { result(Cache::loadAttachmentPreviewImage(path, 320)),
             result(Cache::loadAttachmentFullResolutionImage(path)) }) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(30, 60));
        EXPECT_GT(qRed(image->pixel(15, 5)), 200) << "red on top";
        EXPECT_GT(qBlue(image->pixel(15, 55)), 200) << "blue below";
    }
}

TEST(AttachmentImages, WhatDoesNotDecodeGivesNothingAndIsTriedAgain)
{
    const QString missing = freshPath("png");
    const QString notAnImage = freshPath("png");
    QFile text(notAnImage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some notes\n");
    text.close();
    const QString fifo = freshPath("png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A PNG whose header claims 60000 by 60000 pixels: 14 GB once decoded.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(60000, header.data());
    qToBigEndian<quint32>(60000, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    const QString huge = freshPath("png");
    QFile png(huge);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray(64, '\0')) + pngChunk("IEND", {}));
    png.close();

    for (const QString &path : { missing, notAnImage, fifo, huge }) {
        const qsizetype before = Cache::decodeCount();
        EXPECT_FALSE(result(Cache::loadAttachmentPreviewImage(path, 440))) << path.toStdString();
        EXPECT_FALSE(result(Cache::loadAttachmentFullResolutionImage(path))) << path.toStdString();
        EXPECT_FALSE(Cache::holdsPreview(Cache::attachmentImageCacheKey(path, Cache::previewKind, 440)));
        EXPECT_FALSE(result(Cache::loadAttachmentPreviewImage(path, 440)));
        EXPECT_EQ(Cache::decodeCount(), before + 3) << "nothing cached: the next request decodes again";
    }
}

TEST(AttachmentImages, RewrittenFileDecodesAfreshAndPrefetchOfAHeldKeyDoesNothing)
{
    const QString path = writeImage(halves(400, 400));
    const QString oldKey = Cache::attachmentImageCacheKey(path, Cache::previewKind, 320);
    Cache::prefetchPreview(oldKey, path, 320).waitForFinished();
    const qsizetype before = Cache::decodeCount();
    Cache::prefetchPreview(oldKey, path, 320).waitForFinished();
    EXPECT_EQ(Cache::decodeCount(), before);

    ASSERT_TRUE(halves(500, 250).save(path));
    const std::optional<QImage> image = result(Cache::loadAttachmentPreviewImage(path, 320));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(320, 160));
    EXPECT_EQ(Cache::decodeCount(), before + 1);
}
