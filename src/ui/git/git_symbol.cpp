#include "ui/git/git_symbol.h"

#include <QFile>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

QString symbolPath(const QString &name)
{
    return ":/Corvane/Ui/Git/symbols/"_L1 + name + ".svg"_L1;
}

} // namespace

GitSymbol::GitSymbol(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(16, 16);
}

void GitSymbol::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    reload();
    Q_EMIT nameChanged();
}

void GitSymbol::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    reload();
    Q_EMIT colorChanged();
}

void GitSymbol::setWeight(double weight)
{
    if (qFuzzyCompare(m_weight, weight))
        return;
    m_weight = weight;
    reload();
    Q_EMIT weightChanged();
}

bool GitSymbol::exists(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && QFile::exists(symbolPath(name));
}

void GitSymbol::reload()
{
    QByteArray svg;
    if (exists(m_name)) {
        QFile file(symbolPath(m_name));
        if (file.open(QIODevice::ReadOnly))
            svg = file.readAll();
    }
    m_hasArtwork = !svg.isEmpty();
    if (!m_hasArtwork) {
        update();
        return;
    }
    const QByteArray colour = m_color.name(QColor::HexRgb).toLatin1();
    svg.replace("\"#000\"", '"' + colour + '"');
    if (!qFuzzyCompare(m_weight, 1.0))
        svg.replace("stroke-width=\"1.8\"", "stroke-width=\"" + QByteArray::number(1.8 * m_weight) + '"');
    m_renderer.load(svg);
    update();
}

void GitSymbol::paint(QPainter *painter)
{
    if (!m_hasArtwork || !m_renderer.isValid())
        return;
    painter->setOpacity(m_color.alphaF());
    m_renderer.render(painter, QRectF(0, 0, width(), height()));
}
