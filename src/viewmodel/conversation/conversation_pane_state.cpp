#include "viewmodel/conversation/conversation_pane_state.h"

#include "viewmodel/settings/composer_inset_memo.h"

#include <cmath>

ConversationPaneState::ConversationPaneState(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
    , m_composerInsetHeight(ComposerInsetMemo::remembered())
{ }

void ConversationPaneState::setComposingNewThread(bool value)
{
    if (m_isComposingNewThread == value)
        return;
    m_isComposingNewThread = value;
    Q_EMIT inputsChanged();
    Q_EMIT isLatestMessageVisibleChanged();
}

void ConversationPaneState::setMessageCount(int value)
{
    if (m_messageCount == value)
        return;
    const bool wasHidden = isContentHiddenByThreadLoader();
    m_messageCount = value;
    Q_EMIT inputsChanged();
    Q_EMIT isLatestMessageVisibleChanged();
    if (wasHidden != isContentHiddenByThreadLoader())
        Q_EMIT isCenterThreadLoaderVisibleChanged();
}

void ConversationPaneState::setHasActiveRunInCurrentContext(bool value)
{
    if (m_hasActiveRun == value)
        return;
    m_hasActiveRun = value;
    Q_EMIT inputsChanged();
    Q_EMIT isLatestMessageVisibleChanged();
}

void ConversationPaneState::setSelectedThreadLoading(bool value)
{
    if (m_isSelectedThreadLoading == value)
        return;
    m_isSelectedThreadLoading = value;
    Q_EMIT inputsChanged();
    if (m_isComplete)
        updateCenterThreadLoader(value);
}

void ConversationPaneState::setLatestMessageVisible(bool value)
{
    if (m_isLatestMessageVisible == value)
        return;
    m_isLatestMessageVisible = value;
    Q_EMIT isLatestMessageVisibleChanged();
}

bool ConversationPaneState::showsNewChatEmptyState() const
{
    return m_isComposingNewThread && m_messageCount == 0 && !m_hasActiveRun;
}

bool ConversationPaneState::isContentHiddenByThreadLoader() const
{
    return m_isLoaderVisible && m_messageCount == 0 && !showsNewChatEmptyState();
}

void ConversationPaneState::handleComposerAreaHeightChange(double height, bool isComposerBare)
{
    if (std::abs(height - m_composerInsetHeight) > 1) {
        m_composerInsetHeight = height;
        Q_EMIT composerInsetHeightChanged();
    }
    if (isComposerBare)
        ComposerInsetMemo::store(height);
}

void ConversationPaneState::requestScrollToLatest()
{
    ++m_scrollToLatestRequestID;
    Q_EMIT scrollToLatestRequestIDChanged();
}

void ConversationPaneState::componentComplete()
{
    m_isComplete = true;
    updateCenterThreadLoader(m_isSelectedThreadLoading);
}

// Shown only for a load that lasts 0.12 s, then for at least 0.5 s; each step checks again that
// the load still runs (or has ended) when it comes due.
void ConversationPaneState::updateCenterThreadLoader(bool isLoading)
{
    m_loaderWork.cancel();
    if (isLoading && !m_isLoaderVisible) {
        m_loaderWork = m_clock->singleShot(loaderShowDelay, this, [this] {
            if (!m_isSelectedThreadLoading)
                return;
            m_loaderShownAt = m_clock->monotonicNow();
            setLoaderVisible(true);
        });
    } else if (!isLoading && m_isLoaderVisible) {
        const auto remaining = loaderMinimumDisplay - (m_clock->monotonicNow() - m_loaderShownAt);
        if (remaining.count() > 0) {
            m_loaderWork = m_clock->singleShot(remaining, this, [this] {
                if (!m_isSelectedThreadLoading)
                    setLoaderVisible(false);
            });
        } else {
            setLoaderVisible(false);
        }
    }
}

void ConversationPaneState::setLoaderVisible(bool visible)
{
    if (m_isLoaderVisible == visible)
        return;
    m_isLoaderVisible = visible;
    Q_EMIT isCenterThreadLoaderVisibleChanged();
}
