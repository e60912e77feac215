#include "viewmodel/chats/chat_deck_refresh_gate.h"

#include "viewmodel/chats/chat_listing.h"

ChatDeckRefreshGate::ChatDeckRefreshGate(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

void ChatDeckRefreshGate::bind(const ChatListingFeed *listing)
{
    if (listing && m_observed == listing)
        return;
    release();
    m_observed = listing;
    if (listing)
        m_subscription = connect(listing, &ChatListingFeed::published, this, &ChatDeckRefreshGate::onPublished);
}

void ChatDeckRefreshGate::release()
{
    disconnect(m_subscription);
    m_subscription = {};
    m_throttle.cancel();
    m_throttle = {};
    m_changedDuringSpell = false;
    m_observed = nullptr;
}

void ChatDeckRefreshGate::onPublished()
{
    if (m_throttle.isActive()) {
        m_changedDuringSpell = true;
        return;
    }
    deliver();
}

void ChatDeckRefreshGate::deliver()
{
    m_changedDuringSpell = false;
    m_throttle = m_clock.singleShot(throttleInterval, this, [this] {
        if (m_changedDuringSpell)
            deliver();
    });
    const QPointer<const ChatListingFeed> listing = m_observed;
    m_clock.singleShot(std::chrono::milliseconds(0), this, [this, listing] {
        if (listing && m_observed == listing) {
            ++m_revision;
            Q_EMIT revisionChanged();
        }
    });
}
