#include "runs/chat_attachment_image_cache.h"

#include "model/path_text.h"
#include "platform/regular_file.h"
#include "platform/shared_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Previews are small, but 300 of them at full colour could still take hundreds of megabytes.
constexpr qsizetype previewCountLimit = 300;
constexpr qsizetype previewByteLimit = 256 * 1024 * 1024;
constexpr int smallestPreviewSide = 320;

SharedCache<QString, QImage> &previewCache()
{
    static SharedCache<QString, QImage> cache(previewCountLimit, previewByteLimit);
    return cache;
}

// Two decodes at a time, on threads of their own rather than the global pool.
class DecodePool
{
public:
    DecodePool() { m_pool.setMaxThreadCount(2); }
    QThreadPool *pool() { return &m_pool; }

private:
    QThreadPool m_pool;
};

QThreadPool *decodePool()
{
    static DecodePool pool;
    return pool.pool();
}

// Decodes in progress by key, so that concurrent requests share one decode.
struct InFlightDecodes {
    QMutex mutex;
    QHash<QString, QFuture<void>> decodes;
};

InFlightDecodes &inFlight()
{
    static InFlightDecodes decodes;
    return decodes;
}

std::optional<QImage> makeThumbnail(const QString &path, double maxPixelSize)
{
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return std::nullopt;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const int limit = std::max(smallestPreviewSide, int(std::ceil(maxPixelSize)));
    if (const QSize size = reader.size(); size.isValid() && std::max(size.width(), size.height()) > limit)
        reader.setScaledSize(size.scaled(limit, limit, Qt::KeepAspectRatio));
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

namespace ChatAttachmentImageCache {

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
    return previewCache().value(key);
}

bool holdsPreview(const QString &key)
{
    return previewCache().contains(key);
}

QFuture<void> prefetchPreview(const QString &key, const QString &path, double maxPixelSize)
{
    if (holdsPreview(key))
        return QtFuture::makeReadyFuture();
    InFlightDecodes &state = inFlight();
    const QMutexLocker locker(&state.mutex);
    if (const auto running = state.decodes.constFind(key); running != state.decodes.cend())
        return *running;
    QFuture<void> decode = QtConcurrent::run(decodePool(), [key, path, maxPixelSize] {
        if (!holdsPreview(key)) {
            if (std::optional<QImage> image = makeThumbnail(path, maxPixelSize))
                previewCache().insert(key, *image, image->sizeInBytes());
        }
        InFlightDecodes &decodes = inFlight();
        const QMutexLocker done(&decodes.mutex);
        decodes.decodes.remove(key);
    });
    state.decodes.insert(key, decode);
    return decode;
}

} // namespace ChatAttachmentImageCache
