#include "ui/conversation/message_scroll_machine.h"

#include <algorithm>

MessageScrollMachine::MessageScrollMachine(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
{ }

void MessageScrollMachine::setThreadLoading(bool loading)
{
    if (m_isThreadLoading == loading)
        return;
    m_isThreadLoading = loading;
    Q_EMIT isThreadLoadingChanged();
    if (loading)
        beginStabilization();
    else if (m_isStabilizing)
        scheduleEndOfStabilization();
}

void MessageScrollMachine::setBottomInsetHeight(double height)
{
    if (m_bottomInsetHeight == height)
        return;
    m_bottomInsetHeight = height;
    Q_EMIT bottomInsetHeightChanged();
    if (!m_isPinned && !m_isStabilizing)
        return;
    setHoldsBottom(true);
    if (!m_isStabilizing)
        scheduleScrollToBottom(false, true);
}

void MessageScrollMachine::setAutoLoadTriggerRow(int row)
{
    if (m_autoLoadTriggerRow == row)
        return;
    m_autoLoadTriggerRow = row;
    m_isTriggerVisible = false;
    Q_EMIT autoLoadTriggerRowChanged();
}

double MessageScrollMachine::bottomSpacerHeight() const
{
    return 14 + std::max(100.0, m_bottomInsetHeight + 28);
}

void MessageScrollMachine::appear()
{
    m_pendingScroll.cancel();
    m_suppressAnimatedAutoScroll = true;
    m_isPinned = true;
    Q_EMIT pinnedToBottomChanged(true);
    reportLatestVisibility(true);
    m_lastAutoScrollAt.reset();
    setHoldsBottom(true);
    m_animationSuppressedUntil = now() + switchAnimationSuppression;
    beginStabilization();
}

void MessageScrollMachine::disappear()
{
    endStabilization();
    // Nothing scrolls a list that is gone, not even the scroll that ending the stabilisation asks.
    m_pendingScroll.cancel();
}

void MessageScrollMachine::conversationChanged()
{
    m_pendingScroll.cancel();
    m_suppressAnimatedAutoScroll = true;
    m_lastAutoScrollAt.reset();
    m_isPinned = true;
    setHoldsBottom(true);
    reportLatestVisibility(true);
    m_isTriggerVisible = false;
    m_animationSuppressedUntil = now() + switchAnimationSuppression;
    beginStabilization();
}

void MessageScrollMachine::messageCountChanged(int oldCount, int newCount)
{
    if (m_isStabilizing)
        setHoldsBottom(true);
    else if (oldCount == 0 && newCount > 0)
        scheduleScrollToBottom(false, true);
}

void MessageScrollMachine::scrollTokenChanged()
{
    if (m_isStabilizing) {
        setHoldsBottom(true);
        return;
    }
    const bool animated = !m_suppressAnimatedAutoScroll && now() >= m_animationSuppressedUntil;
    m_suppressAnimatedAutoScroll = false;
    scheduleScrollToBottom(animated, false);
}

void MessageScrollMachine::scrollToBottomRequested()
{
    scheduleScrollToBottom(true, true);
}

void MessageScrollMachine::updateGeometry(double contentY, double originY, double contentHeight, double viewportHeight,
    double triggerRowY, double triggerRowHeight, double lastRowY, double lastRowHeight)
{
    handleNearBottomChange(contentHeight + originY - contentY - viewportHeight <= bottomScrollThreshold);

    // A row counts as in view while at least 1 % of it is.
    const auto inView = [&](double rowY, double rowHeight) {
        const double shown = std::min(rowY + rowHeight, contentY + viewportHeight) - std::max(rowY, contentY);
        return rowHeight > 0 && shown >= 0.01 * rowHeight;
    };
    if (lastRowHeight > 0)
        reportLatestVisibility(inView(lastRowY, lastRowHeight));

    const bool triggerVisible = m_autoLoadTriggerRow >= 0 && inView(triggerRowY, triggerRowHeight);
    if (triggerVisible && !m_isTriggerVisible) {
        m_isTriggerVisible = true;
        Q_EMIT loadOlderRequested();
    }
    m_isTriggerVisible = triggerVisible;
}

void MessageScrollMachine::updateGeometryOf(QQuickItem *list)
{
    if (!list)
        return;
    const auto row = [list](int index) -> QQuickItem * {
        QQuickItem *item = nullptr;
        if (index >= 0)
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    };
    const QQuickItem *trigger = row(m_autoLoadTriggerRow);
    const QQuickItem *last = row(list->property("count").toInt() - 1);
    updateGeometry(list->property("contentY").toDouble(), list->property("originY").toDouble(),
        list->property("contentHeight").toDouble(), list->height(), trigger ? trigger->y() : 0,
        trigger ? trigger->height() : 0, last ? last->y() : 0, last ? last->height() : 0);
}

void MessageScrollMachine::scheduleScrollToBottom(bool animated, bool immediate)
{
    if (m_isStabilizing) {
        setHoldsBottom(true);
        setPinned(true);
        return;
    }
    if (!immediate && !m_isPinned)
        return;
    m_pendingScroll.cancel();
    Milliseconds delay{ 0 };
    if (!immediate) {
        const Milliseconds elapsed = m_lastAutoScrollAt ? now() - *m_lastAutoScrollAt : Milliseconds::max();
        delay = elapsed < minimumAutoScrollInterval ? minimumAutoScrollInterval - elapsed + autoScrollSettle
                                                    : autoScrollSettle;
    }
    m_pendingScroll = m_clock->singleShot(delay, this, [this, animated] { performScrollToBottom(animated); });
}

void MessageScrollMachine::performScrollToBottom(bool animated)
{
    m_lastAutoScrollAt = now();
    setPinned(true);
    setHoldsBottom(true);
    Q_EMIT scrollToBottom(animated);
}

void MessageScrollMachine::handleNearBottomChange(bool nearBottom)
{
    if (nearBottom == m_isPinned)
        return;
    m_isPinned = nearBottom;
    if (nearBottom) {
        setHoldsBottom(true);
    } else {
        // The reader left the bottom: a scroll there that was still to come would pull them back.
        m_pendingScroll.cancel();
        if (!m_isStabilizing)
            setHoldsBottom(false);
    }
    Q_EMIT stateChanged();
    Q_EMIT pinnedToBottomChanged(nearBottom);
}

void MessageScrollMachine::beginStabilization()
{
    m_stabilizationEnd.cancel();
    m_isStabilizing = true;
    setHoldsBottom(true);
    m_animationSuppressedUntil = now() + switchAnimationSuppression;
    Q_EMIT stateChanged();
    if (!m_isThreadLoading)
        scheduleEndOfStabilization();
}

void MessageScrollMachine::scheduleEndOfStabilization()
{
    m_stabilizationEnd.cancel();
    m_stabilizationEnd = m_clock->singleShot(stabilizationDuration, this, [this] { endStabilization(); });
}

void MessageScrollMachine::endStabilization()
{
    m_stabilizationEnd.cancel();
    const bool wasStabilizing = m_isStabilizing;
    m_isStabilizing = false;
    setHoldsBottom(m_isPinned);
    Q_EMIT stateChanged();
    if (wasStabilizing && m_isPinned)
        scheduleScrollToBottom(false, true);
}

void MessageScrollMachine::setHoldsBottom(bool holds)
{
    if (m_holdsBottom == holds)
        return;
    m_holdsBottom = holds;
    Q_EMIT stateChanged();
}

void MessageScrollMachine::setPinned(bool pinned)
{
    const bool changed = m_isPinned != pinned;
    m_isPinned = pinned;
    if (changed)
        Q_EMIT stateChanged();
    Q_EMIT pinnedToBottomChanged(pinned);
}

void MessageScrollMachine::reportLatestVisibility(bool visible)
{
    if (m_isLatestVisible == visible)
        return;
    m_isLatestVisible = visible;
    Q_EMIT latestMessageVisibilityChanged(visible);
}
