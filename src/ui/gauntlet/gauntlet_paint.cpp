#include "ui/gauntlet/gauntlet_paint.h"

#include "ui/gauntlet/gauntlet_images.h"
#include "ui/gauntlet/gauntlet_palette.h"

#include <QHash>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace GauntletPaint {

namespace {

// A blur radius is read as twice the Gaussian's standard deviation; three of them cover the tail.
double sigmaOf(double radius)
{
    return radius / 2;
}

double marginOf(double radius)
{
    return radius > 0 ? 3 * sigmaOf(radius) + 1 : 0;
}

// One box pass of odd width 2r+1 along a line of `count` pixels `stride` apart, one channel per
// byte of the 4-byte pixel.
void boxLine(uchar *line, int count, int stride, int r, std::vector<int> &scratch)
{
    if (r <= 0 || count <= 0)
        return;
    const int width = 2 * r + 1;
    scratch.assign(size_t(count) * 4, 0);
    for (int channel = 0; channel < 4; ++channel) {
        int sum = 0;
        auto at = [&](int i) -> int { return (i < 0 || i >= count) ? 0 : line[size_t(i) * stride + channel]; };
        for (int i = -r; i <= r; ++i)
            sum += at(i);
        for (int i = 0; i < count; ++i) {
            scratch[size_t(i) * 4 + channel] = (sum + width / 2) / width;
            sum += at(i + r + 1) - at(i - r);
        }
    }
    for (int i = 0; i < count; ++i)
        for (int channel = 0; channel < 4; ++channel)
            line[size_t(i) * stride + channel] = uchar(scratch[size_t(i) * 4 + channel]);
}

QSvgRenderer *renderer(const QString &name)
{
    // Made once per drawing, on the GUI thread where the views paint.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto &entry = renderers[name];
    if (!entry)
        entry = std::make_shared<QSvgRenderer>(GauntletImages::resourcePath(name));
    return entry.get();
}

} // namespace

QRectF Layer::rect() const
{
    const qreal ratio = image.devicePixelRatio();
    return { origin, QSizeF(image.width() / ratio, image.height() / ratio) };
}

void Layer::draw(QPainter &painter, double opacity, double scale, QPointF anchor) const
{
    if (image.isNull() || opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    if (scale != 1) {
        painter.translate(anchor);
        painter.scale(scale, scale);
        painter.translate(-anchor);
    }
    painter.drawImage(rect(), image);
    painter.restore();
}

Layer drawLayer(const QRectF &bounds, double blurRadius, qreal ratio, const std::function<void(QPainter &)> &paint)
{
    const double margin = marginOf(blurRadius);
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    const QPointF origin(std::floor(area.left()), std::floor(area.top()));
    const QSize pixels(
        int(std::ceil((area.right() - origin.x()) * ratio)), int(std::ceil((area.bottom() - origin.y()) * ratio)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(ratio, ratio);
        painter.translate(-origin);
        paint(painter);
    }
    if (blurRadius > 0)
        blur(image, sigmaOf(blurRadius) * ratio);
    image.setDevicePixelRatio(ratio);
    return { image, origin };
}

Layer shadowOf(const Layer &layer, const QColor &color, double radius, QPointF offset)
{
    if (layer.isNull())
        return {};
    const QRectF source = layer.rect();
    Layer shadow = drawLayer(source, radius, layer.image.devicePixelRatio(), [&](QPainter &painter) {
        painter.drawImage(source, layer.image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(source.adjusted(-1, -1, 1, 1), color);
    });
    shadow.origin += offset;
    return shadow;
}

void blur(QImage &image, double sigma)
{
    if (sigma < 0.3 || image.isNull())
        return;
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    // Three boxes of width w give the variance of a Gaussian of sigma when w² = 4σ² + 1.
    const int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<int> scratch;
    const int width = image.width();
    const int height = image.height();
    const int bytesPerLine = int(image.bytesPerLine());
    uchar *bits = image.bits();
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxLine(bits + size_t(y) * bytesPerLine, width, 4, r, scratch);
        for (int x = 0; x < width; ++x)
            boxLine(bits + size_t(x) * 4, height, bytesPerLine, r, scratch);
    }
}

QConicalGradient spectrumAround(QPointF center)
{
    // QConicalGradient turns counter-clockwise as y runs downward, so the stops are mirrored.
    QConicalGradient gradient(center, 0);
    const QList<QColor> &colors = GauntletPalette::spectrum();
    for (qsizetype i = 0; i < colors.size(); ++i)
        gradient.setColorAt(1.0 - double(i) / double(colors.size() - 1), colors[i]);
    return gradient;
}

void drawGauntlet(QPainter &painter, const QString &name, const QRectF &box)
{
    QSvgRenderer *svg = renderer(name);
    if (!svg->isValid())
        return;
    const QSizeF natural = svg->defaultSize();
    const QSizeF fitted = natural.scaled(box.size(), Qt::KeepAspectRatio);
    svg->render(&painter, QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted));
}

void adjustBrightnessContrast(QImage &image, double brightness, double contrast)
{
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha == 0)
                continue;
            auto channel = [&](int premultiplied) {
                const double value = (premultiplied / double(alpha) + brightness - 0.5) * contrast + 0.5;
                return int(std::lround(std::clamp(value, 0.0, 1.0) * alpha));
            };
            line[x] = qRgba(channel(qRed(line[x])), channel(qGreen(line[x])), channel(qBlue(line[x])), alpha);
        }
    }
}

} // namespace GauntletPaint
