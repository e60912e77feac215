#pragma once

#include <QColor>
#include <QConicalGradient>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

// Drawing helpers of the Gauntlet views that paint with QPainter: pictures of one element at a
// time (a layer), blurred like a Gaussian of the given radius, and shadows cast from a layer's
// coverage. Lengths in points; a layer holds device pixels at its device pixel ratio.
namespace GauntletPaint {

// An element drawn once: its picture and where its top-left corner sits, in the coordinates it was
// drawn in.
struct Layer {
    QImage image;
    QPointF origin;
    bool isNull() const { return image.isNull(); }
    QRectF rect() const;
    // Draws the layer at its place, scaled by `scale` about `anchor` (same coordinates).
    void draw(QPainter &painter, double opacity = 1, double scale = 1, QPointF anchor = {}) const;
};

// Draws `paint` into a picture covering `bounds` (plus room for the blur), then blurs it by
// `blurRadius` points (0 for none).
Layer drawLayer(
    const QRectF &bounds, double blurRadius, qreal devicePixelRatio, const std::function<void(QPainter &)> &paint);

// The shadow a layer casts: its coverage in `color`, blurred by `radius`, moved by `offset`.
Layer shadowOf(const Layer &layer, const QColor &color, double radius, QPointF offset = {});

// Blurs a premultiplied picture in place with three box passes each way (close to a Gaussian whose
// standard deviation is `sigma` pixels).
void blur(QImage &image, double sigma);

// The spectrum around `center`, starting at three o'clock and turning clockwise on screen, closing
// without a seam.
QConicalGradient spectrumAround(QPointF center);

// One of the gauntlet drawings fitted into `box` keeping its proportions (aspect fit, centred).
void drawGauntlet(QPainter &painter, const QString &name, const QRectF &box);

// Brightness raised by `brightness` and contrast by `contrast` about mid grey, per channel of a
// premultiplied picture.
void adjustBrightnessContrast(QImage &image, double brightness, double contrast);

} // namespace GauntletPaint
