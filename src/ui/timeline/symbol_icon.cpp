#include "ui/timeline/symbol_icon.h"

#include "ui/effects/tinted_picture.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString symbolPath(const QString &name)
{
    return ":/Corvane/Ui/Timeline/symbols/"_L1 + name + ".svg"_L1;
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
    return TintedPicture::render(symbolPath(name), QSize(pixels, pixels), color);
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
