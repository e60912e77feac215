#include "ui/effects/tinted_picture.h"

#include "model/shared_cache.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

SharedCache<QString, QImage> &pictureCache()
{
    static SharedCache<QString, QImage> cache(256, 4 * 1024 * 1024);
    return cache;
}

} // namespace

namespace TintedPicture {

QImage render(const QString &svgPath, QSize pixels, const QColor &color)
{
    if (pixels.isEmpty())
        return {};
    const QString key = svgPath + u'|' + QString::number(pixels.width()) + u'x' + QString::number(pixels.height())
        + u'|' + QString::number(color.rgba(), 16);
    if (std::optional<QImage> cached = pictureCache().value(key))
        return *cached;
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    pictureCache().insert(key, image, image.sizeInBytes());
    return image;
}

} // namespace TintedPicture
