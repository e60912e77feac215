#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// The numbers of the strike and of the scene's layers for QML bindings (GauntletImpact's
// functions, one value per call, so a binding re-reads only what it draws): rings by index and
// progress, sparks by index, beams, flash, blackout and energy field. Stateless.
class GauntletDrawing : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int sparkCount READ sparkCount CONSTANT)

public:
    using QObject::QObject;
    static GauntletDrawing *create(QQmlEngine *, QJSEngine *) { return new GauntletDrawing; }

    int sparkCount() const;

    Q_INVOKABLE double ringMaximumDiameter(int index, double shorterSide) const;
    Q_INVOKABLE double ringDiameter(int index, double progress, double maximumDiameter) const;
    Q_INVOKABLE double ringLineWidth(int index, double progress) const;
    Q_INVOKABLE double ringOpacity(int index, double progress) const;

    // 0 cyan, 1 violet, 2 magenta, 3 white.
    Q_INVOKABLE int sparkColour(int index) const;
    Q_INVOKABLE double sparkSize(int index) const;
    Q_INVOKABLE double sparkOpacity(double progress) const;
    Q_INVOKABLE QPointF sparkPosition(int index, double progress, QPointF centre, double diagonal) const;

    Q_INVOKABLE double wideBeamWidth(double intensity) const;
    Q_INVOKABLE double coreBeamWidth(double intensity) const;
    Q_INVOKABLE double flashScale(double flashOpacity) const;

    Q_INVOKABLE double veilOpacity(double progress) const;
    Q_INVOKABLE double bloomScale(double progress, bool reduceMotion) const;
    Q_INVOKABLE double haloRingScale(double progress, bool reduceMotion) const;

    Q_INVOKABLE double coreGlowScale(double progress, bool reduceMotion) const;
    Q_INVOKABLE double reactorRingRotation(double progress, bool reduceMotion) const;
};
