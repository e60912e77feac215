#pragma once

#include <QList>
#include <QString>

// How a dashboard figure changes on screen: the characters that differ between the old and the
// new text roll in place, the old one leaving upwards as the new one comes up from below (a
// counter counting up, whatever the direction of the change), while the rest stands still.
namespace UsageRollingText {

// One column of a rolling text: what it shows before and after the change. A column whose two
// texts are equal stands still; an empty side grows or shrinks the column away.
struct Column {
    QString from;
    QString to;
    bool rolls() const { return from != to; }
    bool operator==(const Column &) const = default;
};

// The columns of a change from `from` to `to`, left to right. The start and the end the two texts
// share stand still; the middle between them is aligned at its end (figures grow and shrink at
// their start, so "9.99" to "10.01" keeps its decimal point in place) and each of its characters,
// as a person sees them, is a column of its own. Neighbouring still columns are one column.
QList<Column> columns(const QString &from, const QString &to);

// How a change moves: how long it takes, and how far (in line heights) a character travels up
// while it fades; with reduced motion the characters only cross-fade, in place and quicker.
struct Motion {
    int durationMsecs = 0;
    double travel = 0;
    bool operator==(const Motion &) const = default;
};
Motion motion(bool reduceMotion);

} // namespace UsageRollingText
