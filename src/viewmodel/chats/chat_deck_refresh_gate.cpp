#include "viewmodel/chats/chat_deck_refresh_gate.h"

#include "viewmodel/chats/chat_deck_window.h"

ChatDeckRefreshGate::ChatDeckRefreshGate(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

void ChatDeckRefreshGate::bind(ChatDeckWindow *window)
{
    if (window && m_observed == window)
        return;
    release();
    m_observed = window;
    if (window)
        m_subscription = connect(window, &ChatDeckWindow::changed, this, &ChatDeckRefreshGate::onWindowChanged);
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

void ChatDeckRefreshGate::onWindowChanged()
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
    const QPointer<ChatDeckWindow> window = m_observed;
    m_clock.singleShot(std::chrono::milliseconds(0), this, [this, window] {
        if (window && m_observed == window) {
            ++m_revision;
            Q_EMIT revisionChanged();
        }
    });
}
