#pragma once

#include "model/claude_effort.h"
#include "viewmodel/chats/chat_preview_image_tint.h"

#include <QColor>

#include <optional>

// The notch's activity indicators as numbers: where the working ring's gradient starts, how the
// working border's three layers are drawn at a pulse, the glow behind a card's image, and when a
// panel card settles. The shader of the border (energy_halo.frag) draws what borderLayers() says.
// Times in seconds, lengths in points. Pure; any thread.
namespace NotchIndicators {

// One turn every 3.2 s: the gradient's start angle in degrees at a time in seconds since
// 1 January 2001 UTC; 0 under reduced motion.
double ringAngle(double seconds, bool reduceMotion);
inline constexpr double sweepPeriod = 3.2;

// The working border at pulse q (0...1; 0.5 under reduced motion).
struct BorderLayers {
    double glowOpacity = 0;
    double glowWidth = 0;
    double glowBlur = 0;
    double glowScaleX = 1;
    double glowScaleY = 1;
    double borderWidth = 0; // the gradient stroke, inside the outline
    double shadowRadius = 0;
    double highlightOpacity = 0;
    double stackScaleX = 1; // the whole border, about its centre
    double stackScaleY = 1;
    bool operator==(const BorderLayers &) const = default;
};
BorderLayers borderLayers(double pulse, double lineWidth, bool hugsShape, ReasoningEnergyTint tint);

// The base and accent colours of a tint's energy gradient.
struct Palette {
    QColor base;
    QColor accent;
};
Palette palette(ReasoningEnergyTint tint);

// How long a panel card waits before it settles into place: 30 ms per place from the top, at most
// 150 ms; none under reduced motion, and none when it leaves.
double cardEntranceDelay(int index, bool isSettling, bool reducesMotion);

} // namespace NotchIndicators
