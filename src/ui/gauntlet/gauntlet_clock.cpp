#include "ui/gauntlet/gauntlet_clock.h"

#include "model/json_date.h"

GauntletClock::GauntletClock()
    : m_clock(&Clock::system())
{ }

GauntletClock &GauntletClock::instance()
{
    static GauntletClock *clock = new GauntletClock;
    return *clock;
}

GauntletClock *GauntletClock::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void GauntletClock::setClock(Clock &clock)
{
    m_clock = &clock;
}

double GauntletClock::now() const
{
    return JsonDate::toSecondsSince2001(m_clock->now());
}
