#include "ui/usage/usage_views.h"

#include "ui/usage/usage_rolling_text.h"
#include "ui/usage/usage_view_geometry.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

std::optional<QColor> optionalColor(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QColor color = value.value<QColor>();
    return color.isValid() ? std::optional(color) : std::nullopt;
}

QList<QColor> colorList(const QVariantList &values)
{
    QList<QColor> colors;
    for (const QVariant &value : values)
        if (const QColor color = value.value<QColor>(); color.isValid())
            colors.append(color);
    return colors;
}

AIProvider providerNamed(const QString &provider)
{
    return fromRawValue<AIProvider>(provider).value_or(AIProvider::Claude);
}

} // namespace

UsageRingPalette UsageViews::palette(const QString &provider) const
{
    return UsageRingPalette::forProvider(providerNamed(provider));
}

QUrl UsageViews::glyph(const QString &provider) const
{
    if (!fromRawValue<AIProvider>(provider))
        return {};
    return QUrl(u"qrc:/Corvane/Ui/Usage/icons/"_s + provider + u".svg"_s);
}

double UsageViews::glyphSide(const QString &provider, double size) const
{
    return UsageViewGeometry::glyphSide(providerNamed(provider), size);
}

double UsageViews::ringLineWidth(int visibleRings) const
{
    return UsageViewGeometry::ringLineWidth(visibleRings);
}

double UsageViews::ringSide(double size, int index, double lineWidth) const
{
    return UsageViewGeometry::ringSide(size, index, lineWidth);
}

double UsageViews::entranceDelay(int index) const
{
    return UsageViewGeometry::entranceDelay(index);
}

double UsageViews::barFillWidth(double width, double fraction) const
{
    return UsageViewGeometry::barFillWidth(width, fraction);
}

QList<QColor> UsageViews::barFillStops(
    const QVariant &tint, const QVariantList &gradientColors, const QColor &primary) const
{
    const QList<QColor> colors
        = UsageViewGeometry::barFillColors(optionalColor(tint), colorList(gradientColors), primary);
    return { UsageViewGeometry::barFillColorAt(colors, 0), UsageViewGeometry::barFillColorAt(colors, 0.5),
        UsageViewGeometry::barFillColorAt(colors, 1) };
}

QColor UsageViews::barGlowColor(const QVariant &tint, const QVariantList &gradientColors, const QColor &primary) const
{
    return UsageViewGeometry::barGlowColor(optionalColor(tint), colorList(gradientColors), primary);
}

int UsageViews::headerArrangement(double sentenceWidth, const QList<double> &chipWidths, double available) const
{
    return UsageViewGeometry::usageHeaderArrangement(sentenceWidth, chipWidths, available);
}

QString UsageViews::windowDetail(const ProviderUsageWindow &window, const QDateTime &now) const
{
    QString detail = window.percentLeftText();
    if (window.resetsAt && now.isValid())
        detail += u" \u00b7 "_s
            + UsageViewGeometry::usageResetText(*window.resetsAt, now, QLocale(), QTimeZone::systemTimeZone());
    return detail;
}

QVariantList UsageViews::rollingColumns(const QString &from, const QString &to) const
{
    QVariantList list;
    for (const UsageRollingText::Column &column : UsageRollingText::columns(from, to))
        list.append(QVariantMap{ { u"from"_s, column.from }, { u"to"_s, column.to }, { u"rolls"_s, column.rolls() } });
    return list;
}

QVariantMap UsageViews::rollingMotion(bool reduceMotion) const
{
    const UsageRollingText::Motion motion = UsageRollingText::motion(reduceMotion);
    return { { u"duration"_s, motion.durationMsecs }, { u"travel"_s, motion.travel } };
}
