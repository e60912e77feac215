#include "ui/richcontent/tinted_svg_icon.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A resource URL ("qrc:/...") as the file name QSvgRenderer reads.
QString fileOf(const QUrl &url)
{
    if (url.scheme() == "qrc"_L1)
        return u':' + url.path();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

TintedSvgIcon::TintedSvgIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TintedSvgIcon::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT changed();
    update();
}

void TintedSvgIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT changed();
    update();
}

void TintedSvgIcon::setDrawnShare(double share)
{
    if (share == m_drawnShare)
        return;
    m_drawnShare = share;
    Q_EMIT changed();
    update();
}

void TintedSvgIcon::setTemplate(bool isTemplate)
{
    if (isTemplate == m_isTemplate)
        return;
    m_isTemplate = isTemplate;
    Q_EMIT changed();
    update();
}

bool TintedSvgIcon::isLoaded() const
{
    const QString file = fileOf(m_source);
    return !file.isEmpty() && QFile::exists(file);
}

QImage TintedSvgIcon::render(const QUrl &source, int side, double drawnShare, const std::optional<QColor> &tint)
{
    QImage image(std::max(side, 1), std::max(side, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(fileOf(source));
    if (side <= 0 || !renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double drawn = drawnShare * side;
    renderer.render(&painter, QRectF((side - drawn) / 2, (side - drawn) / 2, drawn, drawn));
    if (tint) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *tint);
    }
    return image;
}

void TintedSvgIcon::paint(QPainter *painter)
{
    const double side = std::min(width(), height());
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const int pixels = int(std::ceil(side * ratio));
    if (pixels <= 0)
        return;
    const QImage image = render(m_source, pixels, m_drawnShare, m_isTemplate ? std::optional(m_color) : std::nullopt);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), image);
}
