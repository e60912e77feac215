#pragma once

#include "model/ai_provider.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QPointF>
#include <QString>
#include <QTimeZone>

#include <optional>

// The measures and texts of the usage rings, the hover card and the usage bar, as plain functions.
namespace UsageViewGeometry {

// 8.5 points for one ring (or none), 7 for two.
double ringLineWidth(int visibleRings);
// The side of the index-th ring (0 outermost) in a stack of `size` points: each further ring sits
// inside the previous one with a gap of 1.25 points.
double ringSide(double size, int index, double lineWidth);
// Seconds the index-th ring waits before its entrance sweep.
double entranceDelay(int index);

// An arc's progress within 0...1; the arc is drawn above 0.002 and its end dot above 0.04.
double clampedProgress(double progress);
bool drawsArc(double progress);
bool drawsEndDot(double progress);
// Where the end dot sits relative to the centre for a ring of this radius (clockwise from twelve
// o'clock), and its shadow relative to the dot: ahead of it, clockwise.
QPointF endDotOffset(double progress, double radius);
QPointF endDotShadowOffset(double progress, double lineWidth);

// The side of a provider's glyph on a ring whose line is `size` points wide (the Codex mark has more
// margin in its image and may exceed the line).
double glyphSide(AIProvider provider, double size);

// The filled width of a usage bar: width × fraction, but at least 4 points whenever anything is
// left.
double barFillWidth(double width, double fraction);

// The colour stops of a usage bar's fill: the explicit gradient when it has any colour, else the
// base colour (the tint, or the primary colour at opacity 0.75 without one) at 0.72, 1 and 0.88 of
// its opacity.
QList<QColor> barFillColors(
    const std::optional<QColor> &tint, const QList<QColor> &gradientColors, const QColor &primary);
// The colour of the glow under the fill: the gradient's last colour at 0.28 of its opacity, else the
// base colour at 0.3.
QColor barGlowColor(const std::optional<QColor> &tint, const QList<QColor> &gradientColors, const QColor &primary);
// The fill's colour at `position` (0 to 1) of its length, the stops spread evenly.
QColor barFillColorAt(const QList<QColor> &stops, double position);

// How the dashboard's header sets its sentence and chips, the first whose ideal width fits
// `available` (the last when none does): 0 one row (sentence, at least 16 points of space, the chips
// 8 apart; 16 between the three), 1 the sentence over the row of chips, 2 the sentence over a column
// of chips.
int usageHeaderArrangement(double sentenceWidth, const QList<double> &chipWidths, double available);

// "resets now", "resets in 42m", "resets in 3h 5m", or beyond a day "resets Mon 3:00 PM" (weekday,
// hour and minute, with AM/PM where the locale writes times so; in the given zone).
QString usageResetText(const QDateTime &reset, const QDateTime &now, const QLocale &locale, const QTimeZone &zone);

} // namespace UsageViewGeometry
