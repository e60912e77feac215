#include "viewmodel/chats/chat_preview_image_tint.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int sampleSide = 12;

} // namespace

std::optional<ChatPreviewImageTint> ChatPreviewImageTint::average(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QImage source = image;
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace::SRgb)
        source.convertToColorSpace(QColorSpace::SRgb);
    // Bytes R, G, B, A per pixel, alpha premultiplied, as the sums below read them.
    QImage sample(sampleSide, sampleSide, QImage::Format_RGBA8888_Premultiplied);
    sample.fill(Qt::transparent);
    {
        QPainter painter(&sample);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, sampleSide, sampleSide), source);
    }

    double sums[3] = { 0, 0, 0 };
    double totalWeight = 0;
    for (int y = 0; y < sampleSide; ++y) {
        const uchar *pixel = sample.constScanLine(y);
        for (int x = 0; x < sampleSide; ++x, pixel += 4) {
            const double alpha = pixel[3] / 255.0;
            if (alpha <= 0.1)
                continue;
            const double channels[3] = { pixel[0] / 255.0 / alpha, pixel[1] / 255.0 / alpha, pixel[2] / 255.0 / alpha };
            const auto [low, high] = std::minmax({ channels[0], channels[1], channels[2] });
            const double spread = high - low;
            if (spread <= 0.08)
                continue;
            const double weight = alpha * spread;
            for (int c = 0; c < 3; ++c)
                sums[c] += channels[c] * weight;
            totalWeight += weight;
        }
    }
    if (totalWeight <= 1.0)
        return std::nullopt;

    const double averages[3] = { sums[0] / totalWeight, sums[1] / totalWeight, sums[2] / totalWeight };
    const auto [low, high] = std::minmax({ averages[0], averages[1], averages[2] });
    const double spread = high - low;
    if (spread <= 0.04)
        return std::nullopt;
    const auto pastel = [&](double value) { return (value - low) * 0.3 / spread + 0.42; };
    return ChatPreviewImageTint{ pastel(averages[0]), pastel(averages[1]), pastel(averages[2]) };
}

std::optional<QColor> ChatPreviewImageTint::glowColor(
    const std::optional<ChatPreviewImageTint> &tint, bool reduceTransparency, bool increasedContrast)
{
    if (!tint || reduceTransparency || increasedContrast)
        return std::nullopt;
    return QColor::fromRgbF(float(tint->red), float(tint->green), float(tint->blue));
}
