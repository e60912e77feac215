#include "ui/newchat/new_chat_symbol.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

// A folder's outline in a 24-point box: a tab at the top left over a wide body.
QPainterPath folderPath()
{
    QPainterPath path;
    path.moveTo(2.5, 6.5);
    path.quadTo(2.5, 4.5, 4.5, 4.5);
    path.lineTo(9, 4.5);
    path.lineTo(11, 6.8);
    path.lineTo(19.5, 6.8);
    path.quadTo(21.5, 6.8, 21.5, 8.8);
    path.lineTo(21.5, 17.5);
    path.quadTo(21.5, 19.5, 19.5, 19.5);
    path.lineTo(4.5, 19.5);
    path.quadTo(2.5, 19.5, 2.5, 17.5);
    path.closeSubpath();
    return path;
}

QPainterPath strokes(std::initializer_list<std::pair<QPointF, QPointF>> lines)
{
    QPainterPath path;
    for (const auto &[from, to] : lines) {
        path.moveTo(from);
        path.lineTo(to);
    }
    return path;
}

} // namespace

NewChatSymbol::NewChatSymbol(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

template <typename T> void NewChatSymbol::assign(T &member, const T &value)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT changed();
    update();
}

void NewChatSymbol::setName(const QString &name)
{
    assign(m_name, name);
}

void NewChatSymbol::setColor(const QColor &color)
{
    assign(m_color, color);
}

void NewChatSymbol::setBottomColor(const QColor &color)
{
    assign(m_bottomColor, color);
}

void NewChatSymbol::setWeight(double weight)
{
    assign(m_weight, weight);
}

bool NewChatSymbol::exists(const QString &name)
{
    static const QStringList names{ u"folder.fill"_s, u"folder.badge.plus"_s, u"chevron.up.chevron.down"_s,
        u"magnifyingglass"_s, u"xmark.circle.fill"_s, u"checkmark"_s, u"plus"_s, u"circle.dashed"_s };
    return names.contains(name);
}

void NewChatSymbol::paint(QPainter *painter)
{
    if (!exists(m_name) || width() <= 0 || height() <= 0)
        return;
    const double side = std::min(width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24, side / 24);

    QBrush brush(m_color);
    if (m_bottomColor.isValid()) {
        QLinearGradient gradient(0, 0, 0, 24);
        gradient.setColorAt(0, m_color);
        gradient.setColorAt(1, m_bottomColor);
        brush = QBrush(gradient);
    }
    const QPen pen(brush, m_weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const auto stroke = [&](const QPainterPath &path) { painter->strokePath(path, pen); };

    if (m_name == "folder.fill"_L1) {
        painter->fillPath(folderPath(), brush);
    } else if (m_name == "folder.badge.plus"_L1) {
        stroke(folderPath());
        stroke(strokes({ { { 12, 10 }, { 12, 16 } }, { { 9, 13 }, { 15, 13 } } }));
    } else if (m_name == "chevron.up.chevron.down"_L1) {
        QPainterPath path;
        path.moveTo(7, 9);
        path.lineTo(12, 4);
        path.lineTo(17, 9);
        path.moveTo(7, 15);
        path.lineTo(12, 20);
        path.lineTo(17, 15);
        stroke(path);
    } else if (m_name == "magnifyingglass"_L1) {
        QPainterPath path;
        path.addEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        path.moveTo(15.3, 15.3);
        path.lineTo(20.5, 20.5);
        stroke(path);
    } else if (m_name == "xmark.circle.fill"_L1) {
        QPainterPath circle;
        circle.addEllipse(QPointF(12, 12), 10, 10);
        // The cross is cut out of the disc.
        const QPainterPath cross
            = QPainterPathStroker(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap))
                  .createStroke(strokes({ { { 8.5, 8.5 }, { 15.5, 15.5 } }, { { 15.5, 8.5 }, { 8.5, 15.5 } } }));
        painter->fillPath(circle.subtracted(cross), brush);
    } else if (m_name == "checkmark"_L1) {
        QPainterPath path;
        path.moveTo(4.5, 12.5);
        path.lineTo(9.5, 17.5);
        path.lineTo(19.5, 6.5);
        stroke(path);
    } else if (m_name == "circle.dashed"_L1) {
        // Dashes 3 on and 2.5 off at 30 points across, inside the edge.
        QPen dashed = pen;
        dashed.setCapStyle(Qt::FlatCap);
        dashed.setDashPattern({ 3.0 * 24 / 30 / m_weight, 2.5 * 24 / 30 / m_weight });
        painter->setPen(dashed);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QPointF(12, 12), 12 - m_weight / 2, 12 - m_weight / 2);
    } else if (m_name == "plus"_L1) {
        stroke(strokes({ { { 12, 4.5 }, { 12, 19.5 } }, { { 4.5, 12 }, { 19.5, 12 } } }));
    }
}
