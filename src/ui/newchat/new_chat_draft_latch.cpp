#include "ui/newchat/new_chat_draft_latch.h"

#include <algorithm>

using namespace std::chrono_literals;

NewChatDraftLatch::NewChatDraftLatch(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
{ }

NewChatDraftLatch::~NewChatDraftLatch()
{
    m_clearTask.cancel();
}

void NewChatDraftLatch::setComposerText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateDraft();
}

void NewChatDraftLatch::setAttachmentCount(int count)
{
    if (count == m_attachmentCount)
        return;
    m_attachmentCount = count;
    updateDraft();
}

void NewChatDraftLatch::setInteractive(bool value)
{
    if (value == m_isInteractive)
        return;
    const bool before = isPrepared();
    m_isInteractive = value;
    Q_EMIT interactiveChanged();
    if (isPrepared() != before)
        Q_EMIT preparedChanged();
}

void NewChatDraftLatch::componentComplete()
{
    m_shown = true;
    setLatched(m_hasDraft);
}

void NewChatDraftLatch::updateDraft()
{
    const bool hasDraft = m_attachmentCount > 0 || std::ranges::any_of(m_text, [](QChar c) { return !c.isSpace(); });
    if (hasDraft == m_hasDraft) {
        Q_EMIT draftChanged();
        return;
    }
    const bool before = isPrepared();
    m_hasDraft = hasDraft;
    Q_EMIT draftChanged();
    if (m_shown) {
        m_clearTask.cancel();
        if (hasDraft) {
            m_latched = true;
        } else {
            // One turn later, unless the draft came back or the stage stopped following it.
            m_clearTask = m_clock->singleShot(0ms, this, [this] {
                if (m_isInteractive && !m_hasDraft)
                    setLatched(false);
            });
        }
    }
    if (isPrepared() != before)
        Q_EMIT preparedChanged();
}

void NewChatDraftLatch::setLatched(bool value)
{
    if (value == m_latched)
        return;
    const bool before = isPrepared();
    m_latched = value;
    if (isPrepared() != before)
        Q_EMIT preparedChanged();
}
