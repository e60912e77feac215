#include "ui/deck/chat_deck_icon.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <cmath>

ChatDeckIcon::ChatDeckIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ChatDeckIcon::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    update();
}

void ChatDeckIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void ChatDeckIcon::paint(QPainter *painter)
{
    if (m_source.scheme() != QLatin1String("qrc") || width() <= 0 || height() <= 0)
        return;
    QSvgRenderer renderer(u':' + m_source.path());
    if (!renderer.isValid())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage image(
        QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter tinted(&image);
    tinted.setRenderHint(QPainter::Antialiasing);
    renderer.render(&tinted);
    tinted.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tinted.fillRect(image.rect(), m_color);
    tinted.end();
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}
