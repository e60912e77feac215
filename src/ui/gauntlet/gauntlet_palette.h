#pragma once

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The colours of Gauntlet mode: five named sRGB colours, the closed colour cycle that the conic
// (angular) gradients run through, and three linear gradients. Every Gauntlet view takes its colours
// from here; the message bubbles, the composer and the model selector mark Gauntlet content with
// the same values.
namespace GauntletPalette {

// Shared constants, made once on first use (thread-safe) and never changed.
const QColor &frost(); // cool frost white
const QColor &cyan(); // sky cyan
const QColor &violet();
const QColor &magenta(); // light magenta
const QColor &voidColor(); // near-black
// Frost, cyan, violet, magenta and frost again: evenly spaced around a full turn it closes without
// a seam.
const QList<QColor> &spectrum();

// A linear gradient over a box: start and end are unit points of the box ((0, 0) its top-left
// corner, (1, 1) its bottom-right), stops at locations 0 to 1.
struct LinearGradient {
    QPointF start;
    QPointF end;
    QGradientStops stops;
    bool operator==(const LinearGradient &) const = default;
    // The gradient laid over a rectangle, for QPainter.
    QLinearGradient over(const QRectF &box) const;
};

// Made afresh on each call. Night: deep navy, indigo, plum, dark teal, diagonal, at 0, 0.34, 0.66
// and 1. Aurora: the four palette colours at 0.34, 0.44, 0.4 and 0.3 opacity, diagonal. Ivory:
// near-white blue, pale sky, lavender, pale pink, left to right.
LinearGradient nightGradient();
LinearGradient auroraGradient();
LinearGradient ivoryGradient();

// Colours evenly spaced from 0 to 1 (n colours at 0, 1/(n-1), ..., 1).
QGradientStops evenlySpaced(const QList<QColor> &colors);
// A colour with its opacity multiplied by `opacity`.
QColor withOpacity(const QColor &color, double opacity);

} // namespace GauntletPalette

// The palette for QML: `GauntletPalette.gauntletCyan`, the spectrum as a list of colours, and each
// gradient's stops ([{position, color}]) with its direction as unit points.
class GauntletPaletteViewModel : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GauntletPalette)
    QML_SINGLETON
    Q_PROPERTY(QColor gauntletFrost READ gauntletFrost CONSTANT)
    Q_PROPERTY(QColor gauntletCyan READ gauntletCyan CONSTANT)
    Q_PROPERTY(QColor gauntletViolet READ gauntletViolet CONSTANT)
    Q_PROPERTY(QColor gauntletMagenta READ gauntletMagenta CONSTANT)
    Q_PROPERTY(QColor gauntletVoid READ gauntletVoid CONSTANT)
    Q_PROPERTY(QVariantList gauntletSpectrum READ gauntletSpectrum CONSTANT)
    Q_PROPERTY(QVariantList nightStops READ nightStops CONSTANT)
    Q_PROPERTY(QVariantList auroraStops READ auroraStops CONSTANT)
    Q_PROPERTY(QVariantList ivoryStops READ ivoryStops CONSTANT)
    // Start and end of the diagonal gradients (night, aurora) and of the horizontal one (ivory).
    Q_PROPERTY(QPointF diagonalStart READ diagonalStart CONSTANT)
    Q_PROPERTY(QPointF diagonalEnd READ diagonalEnd CONSTANT)
    Q_PROPERTY(QPointF horizontalStart READ horizontalStart CONSTANT)
    Q_PROPERTY(QPointF horizontalEnd READ horizontalEnd CONSTANT)

public:
    using QObject::QObject;
    static GauntletPaletteViewModel *create(QQmlEngine *, QJSEngine *) { return new GauntletPaletteViewModel; }

    QColor gauntletFrost() const { return GauntletPalette::frost(); }
    QColor gauntletCyan() const { return GauntletPalette::cyan(); }
    QColor gauntletViolet() const { return GauntletPalette::violet(); }
    QColor gauntletMagenta() const { return GauntletPalette::magenta(); }
    QColor gauntletVoid() const { return GauntletPalette::voidColor(); }
    QVariantList gauntletSpectrum() const;
    QVariantList nightStops() const { return stopList(GauntletPalette::nightGradient().stops); }
    QVariantList auroraStops() const { return stopList(GauntletPalette::auroraGradient().stops); }
    QVariantList ivoryStops() const { return stopList(GauntletPalette::ivoryGradient().stops); }
    QPointF diagonalStart() const { return GauntletPalette::nightGradient().start; }
    QPointF diagonalEnd() const { return GauntletPalette::nightGradient().end; }
    QPointF horizontalStart() const { return GauntletPalette::ivoryGradient().start; }
    QPointF horizontalEnd() const { return GauntletPalette::ivoryGradient().end; }

    // A colour with its opacity multiplied, for bindings ("gauntletCyan at 0.44").
    Q_INVOKABLE QColor withOpacity(const QColor &color, double opacity) const
    {
        return GauntletPalette::withOpacity(color, opacity);
    }

private:
    static QVariantList stopList(const QGradientStops &stops);
};
