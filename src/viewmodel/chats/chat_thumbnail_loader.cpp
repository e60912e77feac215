#include "viewmodel/chats/chat_thumbnail_loader.h"

#include "messages/chat_attachment_image_cache.h"
#include "viewmodel/chats/chat_preview_image_tint.h"

#include <QFutureWatcher>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

ChatThumbnailLoader::ChatThumbnailLoader(QObject *parent)
    : QObject(parent)
{ }

void ChatThumbnailLoader::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
    load();
}

void ChatThumbnailLoader::setPixelSize(double pixelSize)
{
    if (pixelSize == m_pixelSize)
        return;
    m_pixelSize = pixelSize;
    Q_EMIT pixelSizeChanged();
    load();
}

void ChatThumbnailLoader::componentComplete()
{
    m_isComplete = true;
    load();
}

void ChatThumbnailLoader::load()
{
    if (!m_isComplete)
        return;
    const int generation = ++m_generation;
    if (m_didFinishLoading || m_isLoaded) {
        m_didFinishLoading = false;
        m_isLoaded = false;
        Q_EMIT outcomeChanged();
    }
    if (m_path.isEmpty())
        return;
    // Watchers owned by the loader: a load that outlives the loader reports to no one (a
    // continuation bound to a destroyed context would fail).
    auto *decode = new QFutureWatcher<std::optional<QImage>>(this);
    connect(decode, &QFutureWatcherBase::finished, this, [this, decode, generation] {
        decode->deleteLater();
        if (generation != m_generation)
            return;
        std::optional<QImage> image = decode->result();
        m_didFinishLoading = true;
        m_isLoaded = image.has_value();
        Q_EMIT outcomeChanged();
        if (!image) {
            Q_EMIT loadFinished(false, QVariant());
            return;
        }
        auto *average = new QFutureWatcher<std::optional<ChatPreviewImageTint>>(this);
        connect(average, &QFutureWatcherBase::finished, this, [this, average, generation] {
            average->deleteLater();
            if (generation != m_generation)
                return;
            const std::optional<ChatPreviewImageTint> tint = average->result();
            Q_EMIT loadFinished(true, tint ? QVariant(QVariantList{ tint->red, tint->green, tint->blue }) : QVariant());
        });
        average->setFuture(
            QtConcurrent::run([picture = std::move(*image)] { return ChatPreviewImageTint::average(picture); }));
    });
    decode->setFuture(ChatAttachmentImageCache::loadAttachmentPreviewImage(m_path, m_pixelSize));
}
