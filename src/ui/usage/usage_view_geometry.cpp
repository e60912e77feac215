#include "ui/usage/usage_view_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace UsageViewGeometry {

double ringLineWidth(int visibleRings)
{
    return visibleRings <= 1 ? 8.5 : 7.0;
}

double ringSide(double size, int index, double lineWidth)
{
    return size - 2 - 2 * index * (lineWidth + 1.25);
}

double entranceDelay(int index)
{
    return 0.07 * index;
}

double clampedProgress(double progress)
{
    return std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
}

bool drawsArc(double progress)
{
    return clampedProgress(progress) > 0.002;
}

bool drawsEndDot(double progress)
{
    return clampedProgress(progress) > 0.04;
}

QPointF endDotOffset(double progress, double radius)
{
    const double theta = clampedProgress(progress) * 2 * std::numbers::pi;
    return { std::sin(theta) * radius, -std::cos(theta) * radius };
}

QPointF endDotShadowOffset(double progress, double lineWidth)
{
    const double theta = clampedProgress(progress) * 2 * std::numbers::pi;
    return { std::cos(theta) * 0.32 * lineWidth, std::sin(theta) * 0.32 * lineWidth };
}

double glyphSide(AIProvider provider, double size)
{
    double scale = 1;
    switch (provider) {
    case AIProvider::Claude:
        scale = 1;
        break;
    case AIProvider::Kimi:
    case AIProvider::KimiModal:
        scale = 0.752;
        break;
    case AIProvider::Codex:
        scale = 0.496;
        break;
    }
    return 0.84 * size / scale;
}

double barFillWidth(double width, double fraction)
{
    if (!(fraction > 0))
        return 0;
    return std::max(width * std::min(fraction, 1.0), 4.0);
}

namespace {

QColor withOpacityTimes(QColor color, double factor)
{
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

QColor barBaseColor(const std::optional<QColor> &tint, const QColor &primary)
{
    if (tint && tint->isValid())
        return *tint;
    QColor base = primary;
    base.setAlphaF(0.75f);
    return base;
}

} // namespace

QList<QColor> barFillColors(
    const std::optional<QColor> &tint, const QList<QColor> &gradientColors, const QColor &primary)
{
    if (!gradientColors.isEmpty())
        return gradientColors;
    const QColor base = barBaseColor(tint, primary);
    return { withOpacityTimes(base, 0.72), base, withOpacityTimes(base, 0.88) };
}

QColor barGlowColor(const std::optional<QColor> &tint, const QList<QColor> &gradientColors, const QColor &primary)
{
    if (!gradientColors.isEmpty())
        return withOpacityTimes(gradientColors.last(), 0.28);
    return withOpacityTimes(barBaseColor(tint, primary), 0.3);
}

QColor barFillColorAt(const QList<QColor> &stops, double position)
{
    if (stops.isEmpty())
        return {};
    if (stops.size() == 1)
        return stops.first();
    const double scaled = std::clamp(position, 0.0, 1.0) * double(stops.size() - 1);
    const auto index = std::min(qsizetype(scaled), stops.size() - 2);
    const double t = scaled - double(index);
    const QColor from = stops[index].toRgb();
    const QColor to = stops[index + 1].toRgb();
    const auto mix = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
        mix(from.alphaF(), to.alphaF()));
}

int usageHeaderArrangement(double sentenceWidth, const QList<double> &chipWidths, double available)
{
    double chipRow = 0;
    double widestChip = 0;
    for (double width : chipWidths) {
        chipRow += width;
        widestChip = std::max(widestChip, width);
    }
    if (!chipWidths.isEmpty())
        chipRow += 8 * (chipWidths.size() - 1);
    if (sentenceWidth + 3 * 16 + chipRow <= available)
        return 0;
    if (std::max(sentenceWidth, chipRow) <= available)
        return 1;
    return 2;
}

QString usageResetText(const QDateTime &reset, const QDateTime &now, const QLocale &locale, const QTimeZone &zone)
{
    const double seconds = double(now.msecsTo(reset)) / 1000.0;
    if (seconds <= 60)
        return u"resets now"_s;
    if (seconds < 86'400) {
        const auto whole = qint64(seconds);
        const qint64 minutes = (whole % 3600) / 60;
        if (whole < 3600)
            return u"resets in %1m"_s.arg(minutes);
        return u"resets in %1h %2m"_s.arg(whole / 3600).arg(minutes);
    }
    // The weekday, the hour (with the day period where the locale uses one) and the minute.
    const bool twelveHour = locale.timeFormat(QLocale::ShortFormat).contains(u"ap"_s, Qt::CaseInsensitive);
    return u"resets "_s + locale.toString(reset.toTimeZone(zone), twelveHour ? u"ddd h:mm AP"_s : u"ddd HH:mm"_s);
}

} // namespace UsageViewGeometry
