#include "ui/timeline/symbol_icon.h"

#include "platform/shared_cache.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString symbolPath(const QString &name)
{
    return ":/Corvane/Ui/Timeline/symbols/"_L1 + name + ".svg"_L1;
}

// Pictures by name, size and colour: a row redraws its symbol often, the symbols are few.
SharedCache<QString, QImage> &pictureCache()
{
    static SharedCache<QString, QImage> cache(256, 4 * 1024 * 1024);
    return cache;
}

} // namespace

SymbolIcon::SymbolIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SymbolIcon::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    update();
}

void SymbolIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

bool SymbolIcon::isAvailable() const
{
    return exists(m_name);
}

bool SymbolIcon::exists(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && QFile::exists(symbolPath(name));
}

QImage SymbolIcon::render(const QString &name, int pixels, const QColor &color)
{
    if (pixels <= 0 || !exists(name))
        return {};
    const QString key = name + u'|' + QString::number(pixels) + u'|' + QString::number(color.rgba(), 16);
    if (auto cached = pictureCache().value(key))
        return *cached;
    QSvgRenderer renderer(symbolPath(name));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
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

void SymbolIcon::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal side = std::min(width(), height());
    const QImage image = render(m_name, int(std::ceil(side * ratio)), m_color);
    if (image.isNull())
        return;
    const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
}
