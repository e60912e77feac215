#include "ui/usage/usage_ring_sweep.h"

#include <cmath>

UsageRingSweep::UsageRingSweep(QObject *parent)
    : QObject(parent)
{
    m_entrance.setSingleShot(true);
}

void UsageRingSweep::setHasFraction(bool value)
{
    if (value == m_hasFraction)
        return;
    m_hasFraction = value;
    Q_EMIT inputChanged();
    fractionChanged();
}

void UsageRingSweep::setFraction(double value)
{
    if (value == m_fraction)
        return;
    m_fraction = value;
    Q_EMIT inputChanged();
    if (m_hasFraction)
        fractionChanged();
}

void UsageRingSweep::appear()
{
    m_appeared = true;
    const int generation = ++m_generation;
    Q_EMIT jump(0);
    if (!m_hasFraction)
        return;
    if (m_reduceMotion) {
        Q_EMIT jump(m_fraction);
        return;
    }
    m_entrance.disconnect(this);
    connect(&m_entrance, &QTimer::timeout, this, [this, generation] { entranceElapsed(generation); });
    m_entrance.start(int(std::lround(std::max(0.0, m_entranceDelay) * 1000)));
}

void UsageRingSweep::disappear()
{
    m_appeared = false;
    ++m_generation;
}

void UsageRingSweep::entranceElapsed(int generation)
{
    if (generation == m_generation)
        Q_EMIT sweep(m_fraction, entranceMsecs);
}

void UsageRingSweep::fractionChanged()
{
    if (!m_appeared)
        return;
    ++m_generation;
    const double target = m_hasFraction ? m_fraction : 0;
    if (m_reduceMotion)
        Q_EMIT jump(target);
    else
        Q_EMIT sweep(target, changeMsecs);
}
