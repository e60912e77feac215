#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// The one clock of Gauntlet mode's chrome: the moment of a frame and of a flare's start, in seconds
// since 1 January 2001 UTC, so that every relic on screen flares in step and a flare started by
// one view is read on the same clock by another. The system's clock unless a test gives its own.
// GUI thread only.
class GauntletClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static GauntletClock &instance();
    static GauntletClock *create(QQmlEngine *, QJSEngine *);

    Clock &clock() const { return *m_clock; }
    // A test's clock in place of the system's; views made afterwards use it.
    void setClock(Clock &clock);

    // Now, in seconds since the reference date.
    Q_INVOKABLE double now() const;

private:
    GauntletClock();
    Clock *m_clock;
};
