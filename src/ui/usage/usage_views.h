#pragma once

#include "model/provider_usage_summary.h"
#include "ui/usage/usage_ring_palette.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// What the usage views ask of C++: palettes, glyph images, measures and the texts of a window row.
class UsageViews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // By the provider's raw name ("claude", "codex", "kimi", "kimi-modal").
    Q_INVOKABLE UsageRingPalette palette(const QString &provider) const;
    Q_INVOKABLE QUrl glyph(const QString &provider) const;
    Q_INVOKABLE double glyphSide(const QString &provider, double size) const;

    Q_INVOKABLE double ringLineWidth(int visibleRings) const;
    Q_INVOKABLE double ringSide(double size, int index, double lineWidth) const;
    Q_INVOKABLE double entranceDelay(int index) const;
    Q_INVOKABLE double barFillWidth(double width, double fraction) const;
    // A usage bar's colours from its tint (a colour, or undefined for none) and its explicit
    // gradient (a list of colours, possibly empty): the three stops of its fill (at its start, middle
    // and end) and its glow.
    Q_INVOKABLE QList<QColor> barFillStops(
        const QVariant &tint, const QVariantList &gradientColors, const QColor &primary) const;
    Q_INVOKABLE QColor barGlowColor(
        const QVariant &tint, const QVariantList &gradientColors, const QColor &primary) const;
    Q_INVOKABLE int headerArrangement(double sentenceWidth, const QList<double> &chipWidths, double available) const;

    // The detail of a window row: its percentage left and, when it has one, " · " and its reset
    // phrase as of `now` (the window's: AppViewModel.now()), in the user's locale and time zone.
    Q_INVOKABLE QString windowDetail(const ProviderUsageWindow &window, const QDateTime &now) const;

    // A rolling figure's columns for a change of its text: {from, to, rolls} each, left to right.
    Q_INVOKABLE QVariantList rollingColumns(const QString &from, const QString &to) const;
    // How a rolling figure moves: {duration (ms), travel (line heights)}.
    Q_INVOKABLE QVariantMap rollingMotion(bool reduceMotion) const;
};
