#include "ui/timeline/application_icon.h"

#include "platform/background_job.h"
#include "ui/timeline/application_icons.h"

#include <QPainter>
#include <QPainterPath>

ApplicationIcon::ApplicationIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ApplicationIcon::setApplicationName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    const quint64 generation = ++m_generation;
    Q_EMIT applicationNameChanged();
    if (name.isEmpty())
        return setImage({});
    if (const auto cached = ApplicationIcons::cachedIcon(name))
        return setImage(*cached);
    setImage({});
    BackgroundJob::runPooled(
        this, [name] { return ApplicationIcons::findIcon(name); },
        [this, generation](const std::optional<QImage> &icon) {
            if (generation == m_generation && icon)
                setImage(*icon);
        });
}

void ApplicationIcon::setImage(const QImage &image)
{
    const bool wasAvailable = isAvailable();
    m_image = image;
    if (wasAvailable != isAvailable())
        Q_EMIT availableChanged();
    update();
}

void ApplicationIcon::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF target(0, 0, width(), height());
    QPainterPath clip;
    clip.addRoundedRect(target, 4, 4);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image);
}
