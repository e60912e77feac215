#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>

// The effects that hand the new-chat stage over to its first conversation. All three act about the
// top-centre anchor: the horizontal centre, 25 points below the top of the pane's full area. A
// progress runs from 0 to 1; lengths are points.
namespace NewChatHandoffEffects {

inline constexpr double anchorDepth = 25;

// A view scaled about the anchor, blurred and faded.
struct ScaledView {
    double scale = 1;
    double blurRadius = 0;
    double opacity = 1;
    bool operator==(const ScaledView &) const = default;
};

// The anchor as a point of a view of that size.
QPointF anchor(double width);

// The hero leaving: it shrinks into the anchor, blurs and fades (to a speck at 1).
ScaledView heroImplosion(double progress);
// The transcript pushed out: at 1 a speck at the anchor; as the progress falls to 0 it grows out of
// the anchor to full size and fades in.
ScaledView transcriptEjection(double progress);

// The detonation front that spreads from the anchor over a view of W × H while the transcript
// settles: a flash along the top, a halo, a bright ring and rays. Drawn only while 0 < p < 1.
struct DetonationFront {
    double reach = 0; // from the anchor to the farthest corner
    double radius = 0; // of the front, R
    double outerRadius = 0; // of the circle the ring is drawn in, Ro
    double bandWidth = 0; // w
    double envelope = 0; // E: fades in over the first 0.03, out over the last 0.1
    double flash = 0; // F
    bool drawsFlash = false;
    double flashLength = 0; // L
    double haloBlur = 0;
    QList<QLineF> rays; // from the inner to the outer end
    double rayOpacity = 0;
    bool operator==(const DetonationFront &) const = default;
};

bool drawsDetonationFront(double progress);
DetonationFront detonationFront(double width, double height, double progress);

// 3x² − 2x³ of x limited to 0…1.
double smoothstep(double x);

} // namespace NewChatHandoffEffects
