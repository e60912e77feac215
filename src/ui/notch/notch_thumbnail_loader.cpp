#include "ui/notch/notch_thumbnail_loader.h"

#include "runs/chat_attachment_image_cache.h"
#include "ui/deck/chat_preview_image_tint.h"

#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

NotchThumbnailLoader::NotchThumbnailLoader(QObject *parent)
    : QObject(parent)
{ }

void NotchThumbnailLoader::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
    load();
}

void NotchThumbnailLoader::setPixelSize(double pixelSize)
{
    if (pixelSize == m_pixelSize)
        return;
    m_pixelSize = pixelSize;
    Q_EMIT pixelSizeChanged();
    load();
}

void NotchThumbnailLoader::componentComplete()
{
    m_isComplete = true;
    load();
}

void NotchThumbnailLoader::load()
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
    ChatAttachmentImageCache::loadAttachmentPreviewImage(m_path, m_pixelSize)
        .then(this, [this, generation](std::optional<QImage> image) {
            if (generation != m_generation)
                return;
            m_didFinishLoading = true;
            m_isLoaded = image.has_value();
            Q_EMIT outcomeChanged();
            if (!image) {
                Q_EMIT loadFinished(false, QVariant());
                return;
            }
            QtConcurrent::run([picture = std::move(*image)] {
                return ChatPreviewImageTint::average(picture);
            }).then(this, [this, generation](std::optional<ChatPreviewImageTint> tint) {
                if (generation != m_generation)
                    return;
                Q_EMIT loadFinished(
                    true, tint ? QVariant(QVariantList{ tint->red, tint->green, tint->blue }) : QVariant());
            });
        });
}
