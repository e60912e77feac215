#include "ui/usage/usage_ring_palette.h"

UsageRingPalette UsageRingPalette::forProvider(AIProvider provider)
{
    if (provider == AIProvider::Codex)
        return { QColor::fromRgbF(0, 0.36f, 0.94f), QColor::fromRgbF(0.36f, 0.8f, 1.0f),
            QColor::fromRgbF(0.12f, 0.56f, 1.0f) };
    return { QColor::fromRgbF(0.76f, 0.35f, 0.22f), QColor::fromRgbF(0.97f, 0.63f, 0.48f),
        QColor::fromRgbF(0.851f, 0.467f, 0.341f) };
}
