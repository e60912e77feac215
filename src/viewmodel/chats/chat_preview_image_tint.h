#pragma once

#include <QColor>
#include <QImage>

#include <optional>

// A soft accent colour taken from a picture, for the glow behind a chat's image: each channel in
// 0.42...0.72 (sRGB).
struct ChatPreviewImageTint {
    double red = 0;
    double green = 0;
    double blue = 0;

    bool operator==(const ChatPreviewImageTint &) const = default;

    // The pastel average of the picture's saturated pixels, sampled from a 12 × 12 downscale; none
    // for a grey, nearly grey or mostly transparent picture. Pure; any thread.
    static std::optional<ChatPreviewImageTint> average(const QImage &image);

    // The colour of a card's image glow: none without a tint, with reduced transparency or with
    // increased contrast.
    static std::optional<QColor> glowColor(
        const std::optional<ChatPreviewImageTint> &tint, bool reduceTransparency, bool increasedContrast);
};
