#include "ui/gauntletanimation/gauntlet_drawing.h"

#include "ui/gauntletanimation/gauntlet_impact_geometry.h"

using namespace GauntletImpact;

int GauntletDrawing::sparkCount() const
{
    return GauntletImpact::sparkCount;
}

double GauntletDrawing::ringMaximumDiameter(int index, double shorterSide) const
{
    return GauntletImpact::ringMaximumDiameter(index, shorterSide);
}

double GauntletDrawing::ringDiameter(int index, double progress, double maximumDiameter) const
{
    return ring(index, progress, maximumDiameter).diameter;
}

double GauntletDrawing::ringLineWidth(int index, double progress) const
{
    return ring(index, progress, 0).lineWidth;
}

double GauntletDrawing::ringOpacity(int index, double progress) const
{
    return ring(index, progress, 0).opacity;
}

int GauntletDrawing::sparkColour(int index) const
{
    return int(spark(index, 0, {}, 0).colour);
}

double GauntletDrawing::sparkSize(int index) const
{
    return spark(index, 0, {}, 0).size;
}

double GauntletDrawing::sparkOpacity(double progress) const
{
    return spark(0, progress, {}, 0).opacity;
}

QPointF GauntletDrawing::sparkPosition(int index, double progress, QPointF centre, double diagonal) const
{
    return spark(index, progress, centre, diagonal).position;
}

double GauntletDrawing::wideBeamWidth(double intensity) const
{
    return beams(intensity).wideWidth;
}

double GauntletDrawing::coreBeamWidth(double intensity) const
{
    return beams(intensity).coreWidth;
}

double GauntletDrawing::flashScale(double flashOpacity) const
{
    return GauntletImpact::flashScale(flashOpacity);
}

double GauntletDrawing::veilOpacity(double progress) const
{
    return blackout(progress, {}, false).veilOpacity;
}

double GauntletDrawing::bloomScale(double progress, bool reduceMotion) const
{
    return blackout(progress, {}, reduceMotion).bloomScale;
}

double GauntletDrawing::haloRingScale(double progress, bool reduceMotion) const
{
    return blackout(progress, {}, reduceMotion).ringScale;
}

double GauntletDrawing::coreGlowScale(double progress, bool reduceMotion) const
{
    return energyField(progress, {}, reduceMotion).coreScale;
}

double GauntletDrawing::reactorRingRotation(double progress, bool reduceMotion) const
{
    return energyField(progress, {}, reduceMotion).ringRotation;
}
