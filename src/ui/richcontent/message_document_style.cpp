#include "ui/richcontent/message_document_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace MessageDocumentStyle {

namespace {

QColor rgb255(int red, int green, int blue)
{
    return QColor(red, green, blue);
}

QColor rgbF(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

} // namespace

std::optional<ClaudeEffort> effortOf(const QString &raw)
{
    return raw.isEmpty() ? std::nullopt : parseClaudeEffort(raw);
}

ChatExecutionMode modeOf(const QString &raw)
{
    return fromRawValue<ChatExecutionMode>(raw).value_or(ChatExecutionMode::Standard);
}

QGradientStops backgroundStops(std::optional<ClaudeEffort> effort, ChatExecutionMode mode)
{
    if (mode == ChatExecutionMode::Gauntlet) {
        // Gauntlet's night gradient.
        return { { 0, rgbF(0.055, 0.055, 0.125) }, { 0.34, rgbF(0.12, 0.102, 0.258) },
            { 0.66, rgbF(0.259, 0.125, 0.408) }, { 1, rgbF(0.071, 0.204, 0.329) } };
    }
    if (!effort) {
        const QColor grey = rgbF(0.14, 0.14, 0.14);
        return { { 0, grey }, { 1, grey } };
    }
    if (usesPurpleTint(*effort))
        return { { 0, rgb255(111, 67, 223) }, { 1, rgb255(220, 65, 219) } };
    return { { 0, rgb255(24, 112, 246) }, { 1, rgb255(37, 180, 246) } };
}

QString subtitle(std::optional<ClaudeEffort> effort, ChatExecutionMode mode)
{
    if (mode == ChatExecutionMode::Gauntlet)
        return u"Gauntlet mode"_s;
    if (effort)
        return displayName(*effort) + " reasoning"_L1;
    return {};
}

QColor textColor()
{
    return Qt::white;
}

QColor linkColor()
{
    return QColor::fromRgbF(1, 1, 1, 0.92f);
}

} // namespace MessageDocumentStyle

QString MessageDocumentWords::subtitle(const QString &effort, const QString &executionMode) const
{
    return MessageDocumentStyle::subtitle(
        MessageDocumentStyle::effortOf(effort), MessageDocumentStyle::modeOf(executionMode));
}

MessageDocumentFill::MessageDocumentFill(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void MessageDocumentFill::setEffort(const QString &effort)
{
    if (effort == m_effort)
        return;
    m_effort = effort;
    Q_EMIT changed();
    update();
}

void MessageDocumentFill::setExecutionMode(const QString &mode)
{
    if (mode == m_executionMode)
        return;
    m_executionMode = mode;
    Q_EMIT changed();
    update();
}

void MessageDocumentFill::setRadius(double radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    Q_EMIT changed();
    update();
}

void MessageDocumentFill::setStrokeOpacity(double opacity)
{
    if (opacity == m_strokeOpacity)
        return;
    m_strokeOpacity = opacity;
    Q_EMIT changed();
    update();
}

void MessageDocumentFill::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
    gradient.setStops(MessageDocumentStyle::backgroundStops(
        MessageDocumentStyle::effortOf(m_effort), MessageDocumentStyle::modeOf(m_executionMode)));
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter->fillPath(shape, gradient);
    painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, float(m_strokeOpacity)), 1));
    painter->drawPath(shape);
}
