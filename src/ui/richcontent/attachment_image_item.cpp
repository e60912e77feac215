#include "ui/richcontent/attachment_image_item.h"

#include "messages/chat_attachment_image_cache.h"
#include "model/when_ready.h"

#include <QPainter>
#include <QPainterPath>

AttachmentImageItem::AttachmentImageItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AttachmentImageItem::openLargerPreview()
{
    if (m_largerPreview && !m_largerPreview->hasClosed())
        return;
    if (m_largerPreview)
        m_largerPreview->deleteLater();
    m_largerPreview = new ImagePreviewPanelViewModel(this);
    m_largerPreview->setPath(m_path);
    m_largerPreview->setImagePixelSize(imageSize());
    Q_EMIT largerPreviewChanged();
}

void AttachmentImageItem::closeLargerPreview()
{
    if (m_largerPreview)
        m_largerPreview->close();
}

void AttachmentImageItem::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
    forgetImage();
    startLoad();
}

void AttachmentImageItem::setPixelSize(double size)
{
    if (size == m_pixelSize)
        return;
    m_pixelSize = size;
    Q_EMIT pathChanged();
    forgetImage();
    startLoad();
}

void AttachmentImageItem::setFullResolution(bool full)
{
    if (full == m_fullResolution)
        return;
    m_fullResolution = full;
    Q_EMIT pathChanged();
    forgetImage();
    startLoad();
}

void AttachmentImageItem::setFillsFrame(bool fills)
{
    if (fills == m_fillsFrame)
        return;
    m_fillsFrame = fills;
    Q_EMIT lookChanged();
    update();
}

void AttachmentImageItem::setRadius(double radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    Q_EMIT lookChanged();
    update();
}

void AttachmentImageItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    startLoad();
}

void AttachmentImageItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange) {
        if (isShown())
            startLoad();
        else
            cancelLoad();
    }
}

bool AttachmentImageItem::isShown() const
{
    return isComponentComplete() && isVisible() && window();
}

void AttachmentImageItem::startLoad()
{
    if (!isShown() || m_path.isEmpty() || m_status == Status::Loading || m_status == Status::Ready)
        return;
    const quint64 generation = ++m_generation;
    QFuture<std::optional<QImage>> load = m_fullResolution
        ? ChatAttachmentImageCache::loadAttachmentFullResolutionImage(m_path)
        : ChatAttachmentImageCache::loadAttachmentPreviewImage(m_path, m_pixelSize);
    const auto apply = [this, generation](const std::optional<QImage> &image) {
        if (generation != m_generation)
            return;
        if (!image)
            return setStatus(Status::Failed);
        m_image = *image;
        setStatus(Status::Ready);
        update();
    };
    // A held image shows at once, without a round through the event loop.
    if (load.isFinished())
        return apply(load.result());
    setStatus(Status::Loading);
    thenWithin(this, load, apply);
}

void AttachmentImageItem::cancelLoad()
{
    ++m_generation;
    if (m_status == Status::Loading)
        setStatus(Status::Empty);
}

void AttachmentImageItem::forgetImage()
{
    cancelLoad();
    m_image = QImage();
    setStatus(Status::Empty);
    update();
}

void AttachmentImageItem::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void AttachmentImageItem::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF bounds = size();
    QSizeF drawn
        = QSizeF(m_image.size()).scaled(bounds, m_fillsFrame ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(
        (bounds.width() - drawn.width()) / 2, (bounds.height() - drawn.height()) / 2, drawn.width(), drawn.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(target.intersected(QRectF(QPointF(), bounds)), m_radius, m_radius);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image);
}
