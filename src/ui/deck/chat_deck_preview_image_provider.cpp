#include "ui/deck/chat_deck_preview_image_provider.h"

#include "messages/chat_attachment_image_cache.h"
#include "model/when_ready.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QQuickTextureFactory>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr auto pathEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// One thumbnail request, answered on its own thread once the decode is done (through a watcher it
// owns, so the answer goes with the request).
class PreviewResponse : public QQuickImageResponse
{
public:
    PreviewResponse(const QString &path, double pixelSize)
    {
        const QString key
            = ChatAttachmentImageCache::attachmentImageCacheKey(path, ChatAttachmentImageCache::previewKind, pixelSize);
        if (std::optional<QImage> cached = ChatAttachmentImageCache::preview(key)) {
            m_image = *cached;
            finishLater();
            return;
        }
        whenFinished(this, ChatAttachmentImageCache::prefetchPreview(key, path, pixelSize), [this, key] {
            {
                const QMutexLocker locker(&m_lock);
                m_image = ChatAttachmentImageCache::preview(key).value_or(QImage());
            }
            Q_EMIT finished();
        });
    }

    // Through the response's own thread: the engine listens only once the response is returned.
    void finishLater() { QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection); }

    QQuickTextureFactory *textureFactory() const override
    {
        const QMutexLocker locker(&m_lock);
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

private:
    mutable QMutex m_lock;
    QImage m_image;
};

} // namespace

QUrl ChatDeckPreviewImageProvider::source(const QString &path, double pixelSize)
{
    return QUrl(u"image://"_s + providerName + u'/' + QString::number(qint64(std::ceil(pixelSize))) + u'/'
        + QString::fromLatin1(path.toUtf8().toBase64(pathEncoding)));
}

QQuickImageResponse *ChatDeckPreviewImageProvider::requestImageResponse(const QString &id, const QSize &)
{
    const qsizetype slash = id.indexOf(u'/');
    const double pixelSize = id.left(slash).toDouble();
    const QByteArray encoded = id.sliced(slash + 1).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(encoded, pathEncoding);
    const QString path = decoded ? QString::fromUtf8(*decoded) : QString();
    return new PreviewResponse(path, pixelSize);
}
