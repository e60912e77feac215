#include "messages/chat_attachment_image_cache.h"

#include "model/path_text.h"
#include "model/shared_cache.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ChatAttachmentImageCache {

namespace {

using Decoded = std::optional<QImage>;

// One kind of image: its cache, its decode threads and the decodes in progress by key, so that
// concurrent requests share one decode. Decodes run on threads of their own rather than the global
// pool, so a slow file never holds up other work.
class ImageStore
{
public:
    ImageStore(qsizetype maxCount, qsizetype maxBytes, int decodeThreads)
        : cache(maxCount, maxBytes)
    {
        pool.setMaxThreadCount(decodeThreads);
    }

    // The held image, or the decode in progress for the key, or a new one started with `decode`. The
    // image is held before the key leaves the decodes in progress, so a request never misses both.
    QFuture<Decoded> image(const QString &key, std::function<Decoded()> decode)
    {
        if (Decoded held = cache.value(key))
            return QtFuture::makeReadyFuture(std::move(held));
        const QMutexLocker locker(&mutex);
        if (const auto running = decodes.constFind(key); running != decodes.cend())
            return *running;
        if (Decoded held = cache.value(key))
            return QtFuture::makeReadyFuture(std::move(held));
        QFuture<Decoded> future = QtConcurrent::run(&pool, [this, key, decode = std::move(decode)] {
            Decoded image = decode();
            if (image)
                cache.insert(key, *image, image->sizeInBytes());
            const QMutexLocker done(&mutex);
            decodes.remove(key);
            return image;
        });
        decodes.insert(key, future);
        return future;
    }

    SharedCache<QString, QImage> cache;

private:
    QThreadPool pool;
    QMutex mutex;
    QHash<QString, QFuture<Decoded>> decodes;
};

ImageStore &previews()
{
    static ImageStore store(300, 256 * 1024 * 1024, 2);
    return store;
}

ImageStore &fullImages()
{
    static ImageStore store(80, 512 * 1024 * 1024, 1);
    return store;
}

std::atomic<qsizetype> decodesStarted{ 0 };

// The image of a regular file, upright and with its longer side at most `longestSide`; nothing for
// a path that is not a readable regular file, for what does not decode, and for an image whose
// decode would allocate more than the limit (a decoder that cannot scale while it reads holds the
// whole stored image first).
std::optional<QImage> readImage(const QString &path, int longestSide)
{
    ++decodesStarted;
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return std::nullopt;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (const QSize size = reader.size(); size.isValid()) {
        QSize decoded = size;
        if (std::max(size.width(), size.height()) > longestSide) {
            // In the stored orientation: the reader turns the image upright after scaling it.
            reader.setScaledSize(size.scaled(longestSide, longestSide, Qt::KeepAspectRatio));
            if (reader.supportsOption(QImageIOHandler::ScaledSize))
                decoded = reader.scaledSize();
        }
        constexpr qint64 bytesPerPixel = 4;
        if (qint64(decoded.width()) * decoded.height() * bytesPerPixel > qint64(decodeAllocationLimitMB) * 1024 * 1024)
            return std::nullopt;
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool isImageType(const QMimeType &type)
{
    if (type.name().startsWith("image/"_L1))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(
        ancestors.cbegin(), ancestors.cend(), [](const QString &ancestor) { return ancestor.startsWith("image/"_L1); });
}

} // namespace

bool isImageFilePath(const QString &path)
{
    static const QSet<QString> knownImageExtensions{ u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"webp"_s, u"heic"_s,
        u"heif"_s, u"bmp"_s, u"tiff"_s, u"tif"_s, u"avif"_s, u"svg"_s };
    const QString extension = PathText::pathExtension(path).toLower();
    if (extension.isEmpty())
        return false;
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(u"file."_s + extension);
    if (!types.isEmpty())
        return std::any_of(types.cbegin(), types.cend(), isImageType);
    return knownImageExtensions.contains(extension);
}

QString attachmentImageCacheKey(const QString &path, const QString &kind, std::optional<double> pixelSize)
{
    const QFileInfo info(path);
    QString size = u"0"_s;
    QString modified = u"0.0"_s;
    if (info.exists()) {
        size = QString::number(std::max<qint64>(info.size(), 0));
        if (const QDateTime time = info.lastModified(); time.isValid()) {
            modified = QString::number(time.toMSecsSinceEpoch() / 1000.0, 'f', QLocale::FloatingPointShortest);
            if (!modified.contains(u'.'))
                modified += ".0"_L1;
        }
    }
    const QString pixels = pixelSize ? QString::number(qint64(std::ceil(*pixelSize))) : u"0"_s;
    return QStringList{ kind, path, pixels, size, modified }.join(u'|');
}

std::optional<QImage> preview(const QString &key)
{
    return previews().cache.value(key);
}

bool holdsPreview(const QString &key)
{
    return previews().cache.contains(key);
}

std::optional<QImage> fullResolution(const QString &key)
{
    return fullImages().cache.value(key);
}

std::optional<QImage> makeAttachmentThumbnail(const QString &path, double maxPixelSize)
{
    return readImage(path, std::max(smallestPreviewSide, int(std::ceil(maxPixelSize))));
}

std::optional<QImage> decodeAttachmentFullImage(const QString &path)
{
    return readImage(path, largestFullSide);
}

QFuture<std::optional<QImage>> loadAttachmentPreviewImage(const QString &path, double maxPixelSize)
{
    const QString key = attachmentImageCacheKey(path, previewKind, maxPixelSize);
    return previews().image(key, [path, maxPixelSize] { return makeAttachmentThumbnail(path, maxPixelSize); });
}

QFuture<std::optional<QImage>> loadAttachmentFullResolutionImage(const QString &path)
{
    const QString key = attachmentImageCacheKey(path, fullKind, std::nullopt);
    return fullImages().image(key, [path] { return decodeAttachmentFullImage(path); });
}

QFuture<void> prefetchPreview(const QString &key, const QString &path, double maxPixelSize)
{
    return QFuture<void>(
        previews().image(key, [path, maxPixelSize] { return makeAttachmentThumbnail(path, maxPixelSize); }));
}

qsizetype decodeCount()
{
    return decodesStarted.load();
}

} // namespace ChatAttachmentImageCache
