#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

#include <optional>

// The drawn cursor that shows where the agent acts: a small frameless window that ignores the mouse,
// shaped to the cursor and kept directly above the target application's front window. It reads one
// JSON command per line on standard input ("move", "wait", "hide", "close") and writes nothing.
// All points are root-window coordinates (top-left origin), the space the helper's element frames
// are in.
namespace ComputerUseHelper::Overlay {

struct Style {
    QString kind = QStringLiteral("arrow"); // "arrow", "image", "symbol" or "emoji"
    double size = 28; // side of the cursor square, 12 to 128
    QString imagePath;
    QString symbolName;
    QString emoji;
    QColor tint = Qt::white;
    QColor pulseColor = QColor(0x14, 0xb8, 0xa6);
    // The point that marks the target, from the picture's top-left corner, when both are given.
    std::optional<double> hotspotX;
    std::optional<double> hotspotY;
};

struct Command {
    enum class Kind { Move, Wait, Hide, Close };
    Kind kind = Kind::Move;
    QPointF start;
    QPointF end;
    double duration = 0.20; // seconds, at least 0
    bool pulse = true;
    double postDelay = 0.05; // seconds, at least 0
    double idleTimeout = 900; // seconds without commands before the cursor hides, 5 to 900
    Style style;
    qint32 targetPid = 0; // the process whose front window the cursor sits on; 0 for none
    double wiggleDegrees = 20; // half-angle of the waiting rock, 0 to 45
    double wigglePeriod = 1.6; // seconds per swing, 0.6 to 6
};

// A line of input as a command; none when it is not a JSON object. Numbers may come as numeric
// text, booleans as numbers or "1"/"true"/"yes"/"0"/"false"/"no"; a bad value takes its default.
std::optional<Command> parseCommand(const QByteArray &line);

// "#rrggbb", "rrggbb", "#rgb" (each digit doubled) or "rgb"; anything else is white.
QColor parseColor(const QString &text);

// A cursor picture: `side` x `side` pixels with transparency, and its tip (the point placed on the
// target) from the picture's top-left corner.
struct Picture {
    QImage image;
    QPointF tip;
};
// The picture for a style: the arrow, an image file (the arrow when it does not load), a themed
// icon tinted (the arrow when the theme has no such icon), or an emoji in the tint colour.
Picture render(const Style &style);

// The first rows of an image's visible pixels: where a pointer-like picture points, from its
// top-left corner; none when nothing is visible.
std::optional<QPointF> detectedHotSpot(const QImage &image);

// The glide's path at eased progress `t` (0 to 1): a cubic curve from start to end that bows up
// and swings out sideways at the start.
QPointF glidePoint(QPointF start, QPointF end, double t);

// Runs the overlay until "close" or the end of standard input; needs a QGuiApplication.
int run();

} // namespace ComputerUseHelper::Overlay
