#include "ui/gauntlet/gauntlet_palette.h"

#include <QVariantMap>

namespace GauntletPalette {

namespace {

QColor rgb(double red, double green, double blue, double alpha = 1.0)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

// Top-left to bottom-right, and left to right through the vertical centre.
constexpr QPointF kDiagonalStart{ 0, 0 };
constexpr QPointF kDiagonalEnd{ 1, 1 };
constexpr QPointF kHorizontalStart{ 0, 0.5 };
constexpr QPointF kHorizontalEnd{ 1, 0.5 };

} // namespace

// Function-local statics: initialised once, safely when two threads arrive first together.
const QColor &frost()
{
    static const QColor color = rgb(0.9, 0.93, 0.98);
    return color;
}

const QColor &cyan()
{
    static const QColor color = rgb(0.44, 0.84, 1.0);
    return color;
}

const QColor &violet()
{
    static const QColor color = rgb(0.48, 0.36, 1.0);
    return color;
}

const QColor &magenta()
{
    static const QColor color = rgb(0.94, 0.46, 1.0);
    return color;
}

const QColor &voidColor()
{
    static const QColor color = rgb(0.025, 0.026, 0.045);
    return color;
}

const QList<QColor> &spectrum()
{
    static const QList<QColor> colors{ frost(), cyan(), violet(), magenta(), frost() };
    return colors;
}

QColor withOpacity(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(float(color.alphaF() * opacity));
    return result;
}

QGradientStops evenlySpaced(const QList<QColor> &colors)
{
    QGradientStops stops;
    const qsizetype n = colors.size();
    for (qsizetype i = 0; i < n; ++i)
        stops.append({ n == 1 ? 0.0 : double(i) / double(n - 1), colors[i] });
    return stops;
}

QLinearGradient LinearGradient::over(const QRectF &box) const
{
    QLinearGradient gradient(box.left() + start.x() * box.width(), box.top() + start.y() * box.height(),
        box.left() + end.x() * box.width(), box.top() + end.y() * box.height());
    gradient.setStops(stops);
    return gradient;
}

LinearGradient nightGradient()
{
    return { kDiagonalStart, kDiagonalEnd,
        { { 0.0, rgb(0.055, 0.055, 0.125) }, { 0.34, rgb(0.12, 0.102, 0.258) }, { 0.66, rgb(0.259, 0.125, 0.408) },
            { 1.0, rgb(0.071, 0.204, 0.329) } } };
}

LinearGradient auroraGradient()
{
    return { kDiagonalStart, kDiagonalEnd,
        evenlySpaced({ withOpacity(frost(), 0.34), withOpacity(cyan(), 0.44), withOpacity(violet(), 0.4),
            withOpacity(magenta(), 0.3) }) };
}

LinearGradient ivoryGradient()
{
    return { kHorizontalStart, kHorizontalEnd,
        evenlySpaced({ rgb(0.94, 0.97, 1.0), rgb(0.72, 0.87, 1.0), rgb(0.8, 0.75, 1.0), rgb(0.96, 0.82, 1.0) }) };
}

} // namespace GauntletPalette

QVariantList GauntletPaletteViewModel::gauntletSpectrum() const
{
    QVariantList colors;
    for (const QColor &color : GauntletPalette::spectrum())
        colors.append(color);
    return colors;
}

QVariantList GauntletPaletteViewModel::stopList(const QGradientStops &stops)
{
    QVariantList list;
    for (const auto &[position, color] : stops)
        list.append(QVariantMap{ { QStringLiteral("position"), position }, { QStringLiteral("color"), color } });
    return list;
}
