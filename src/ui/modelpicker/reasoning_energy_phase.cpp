#include "ui/modelpicker/reasoning_energy_phase.h"

namespace {

constexpr std::chrono::milliseconds frameInterval{ 16 };

double clampedToUnit(double level)
{
    if (level > 1)
        return 1;
    return level > 0 ? level : 0; // also NaN
}

} // namespace

ReasoningEnergyPhase::ReasoningEnergyPhase(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
{
    m_phaseOrigin = now();
}

ReasoningEnergyPhase::~ReasoningEnergyPhase()
{
    m_frames.cancel();
}

void ReasoningEnergyPhase::setClock(Clock &clock)
{
    m_frames.cancel();
    m_clock = &clock;
    m_phaseOrigin = now();
    updateFrames();
}

void ReasoningEnergyPhase::setLevel(double level)
{
    if (level == m_level)
        return;
    const double before = clampedLevel();
    m_level = level;
    if (m_appeared && clampedLevel() != before)
        retune();
    Q_EMIT levelChanged();
}

double ReasoningEnergyPhase::clampedLevel() const
{
    return clampedToUnit(m_level);
}

void ReasoningEnergyPhase::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    updateFrames();
    Q_EMIT phaseChanged();
}

void ReasoningEnergyPhase::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    updateFrames();
    Q_EMIT runningChanged();
}

double ReasoningEnergyPhase::phase() const
{
    if (m_reduceMotion)
        return 0;
    return m_phaseAtOrigin + (now() - m_phaseOrigin) * m_rate;
}

void ReasoningEnergyPhase::appear()
{
    m_appeared = true;
    retune();
    updateFrames();
}

double ReasoningEnergyPhase::now() const
{
    return std::chrono::duration<double>(m_clock->monotonicNow()).count();
}

void ReasoningEnergyPhase::retune()
{
    const double at = now();
    m_phaseAtOrigin += (at - m_phaseOrigin) * m_rate;
    m_phaseOrigin = at;
    m_rate = 0.9 + 5.6 * clampedLevel();
    Q_EMIT phaseChanged();
}

void ReasoningEnergyPhase::updateFrames()
{
    const bool ticking = m_appeared && m_running && !m_reduceMotion;
    if (ticking == m_frames.isActive())
        return;
    m_frames.cancel();
    if (ticking)
        m_frames = m_clock->repeating(frameInterval, this, [this] { Q_EMIT phaseChanged(); });
}
