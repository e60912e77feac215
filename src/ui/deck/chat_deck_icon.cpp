#include "ui/deck/chat_deck_icon.h"

#include "ui/effects/tinted_picture.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>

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
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage picture = TintedPicture::render(
        u':' + m_source.path(), QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))), m_color);
    if (!picture.isNull())
        painter->drawImage(QRectF(0, 0, width(), height()), picture);
}
