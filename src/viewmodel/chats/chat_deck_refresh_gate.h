#pragma once

#include "platform/clock.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <chrono>

class ChatListingFeed;

// Turns a window's published listings into at most one deck re-evaluation per 350 ms: the first
// listing of a quiet spell is passed on at once, later ones at the end of the spell (only the last
// counts). Each pass raises `revision` on the next turn of the event loop, if the listing is still
// the one followed. Holds the listing weakly. GUI thread; timers on the given clock.
class ChatDeckRefreshGate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    static constexpr std::chrono::milliseconds throttleInterval{ 350 };

    explicit ChatDeckRefreshGate(Clock &clock, QObject *parent = nullptr);

    int revision() const { return m_revision; }
    bool isBound() const { return !m_observed.isNull(); }

    // Follows the listing; nothing changes when it already follows that listing.
    void bind(const ChatListingFeed *listing);
    // Stops following; a pass already on its way changes nothing.
    void release();

Q_SIGNALS:
    void revisionChanged();

private:
    void onPublished();
    void deliver();

    Clock &m_clock;
    QPointer<const ChatListingFeed> m_observed;
    QMetaObject::Connection m_subscription;
    TimerHandle m_throttle; // the quiet spell after a pass
    bool m_changedDuringSpell = false;
    int m_revision = 0;
};
