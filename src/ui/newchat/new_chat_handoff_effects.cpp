#include "ui/newchat/new_chat_handoff_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace NewChatHandoffEffects {

QPointF anchor(double width)
{
    return { width / 2, anchorDepth };
}

ScaledView heroImplosion(double p)
{
    return { .scale = std::max(0.008, 1 - 0.992 * p), .blurRadius = 18 * p * p, .opacity = 1 - p * p * p };
}

ScaledView transcriptEjection(double p)
{
    return { .scale = std::max(0.012, 1 - 0.988 * p), .blurRadius = 0, .opacity = 1 - p };
}

double smoothstep(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return 3 * x * x - 2 * x * x * x;
}

bool drawsDetonationFront(double p)
{
    return p > 0 && p < 1;
}

DetonationFront detonationFront(double width, double height, double p)
{
    DetonationFront front;
    if (!drawsDetonationFront(p))
        return front;
    const QPointF centre = anchor(width);
    front.reach = std::hypot(width / 2, std::max(height - anchorDepth, anchorDepth));
    front.radius = std::max(6.0, (front.reach + 72) * p);
    front.outerRadius = (1.055 + 0.03 * p) * front.radius;
    front.bandWidth = 0.13 + 0.06 * p;
    front.envelope = smoothstep(p / 0.03) * (1 - smoothstep((p - 0.9) / 0.1));
    front.flash = std::pow(1 - p, 7) * front.envelope;
    front.drawsFlash = front.flash > 0.002;
    front.flashLength = std::min(5 * front.radius + 80, 1.35 * width);
    front.haloBlur = 26 * p + 14;
    front.rayOpacity = (1 - p) * front.envelope * 0.32;
    for (int i = 0; i < 28; ++i) {
        // Downwards into the pane: y grows downwards.
        const double angle = (i + 0.5) / 28 * std::numbers::pi;
        const double outer = front.radius * (0.94 + 0.045 * std::sin(2.399 * i));
        const double spin = std::sin(1.73 * i);
        const double length = (38 * p + 10) * (0.6 + 0.4 * spin * spin);
        const double inner = std::max(0.0, outer - length);
        const QPointF direction(std::cos(angle), std::sin(angle));
        front.rays.append(QLineF(centre + inner * direction, centre + outer * direction));
    }
    return front;
}

} // namespace NewChatHandoffEffects
