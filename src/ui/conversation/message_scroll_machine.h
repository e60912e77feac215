#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>

// When a transcript list scrolls itself: it stays pinned to its bottom while the user is there
// (new messages and a growing answer keep the newest line in view), leaves a reader who scrolled
// up more than 80 px alone, throttles its own scrolls to one per 1/15 s, holds the bottom for
// 0.95 s after a thread has opened and loaded while its rows are laid out, and does not animate
// for 1.2 s after a thread switch. The list reports its geometry and its model's changes; the
// machine answers with `holdsBottom` (keep the bottom edge in view as the content changes) and
// with scrollToBottom() (go there now). Delays run on a Clock. GUI thread.
class MessageScrollMachine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Inputs.
    Q_PROPERTY(bool isThreadLoading READ isThreadLoading WRITE setThreadLoading NOTIFY isThreadLoadingChanged)
    Q_PROPERTY(
        double bottomInsetHeight READ bottomInsetHeight WRITE setBottomInsetHeight NOTIFY bottomInsetHeightChanged)
    // The row whose appearance loads older messages (-1: none).
    Q_PROPERTY(
        int autoLoadTriggerRow READ autoLoadTriggerRow WRITE setAutoLoadTriggerRow NOTIFY autoLoadTriggerRowChanged)

    Q_PROPERTY(bool isPinnedToBottom READ isPinnedToBottom NOTIFY stateChanged)
    Q_PROPERTY(bool isStabilizing READ isStabilizing NOTIFY stateChanged)
    // The list keeps its bottom edge in view while its content or its height changes.
    Q_PROPERTY(bool holdsBottom READ holdsBottom NOTIFY stateChanged)
    // The invisible block below the last message: 14 px, plus the composer's height and 28 px, at
    // least 100.
    Q_PROPERTY(double bottomSpacerHeight READ bottomSpacerHeight NOTIFY bottomInsetHeightChanged)

public:
    static constexpr double bottomScrollThreshold = 80;
    static constexpr std::chrono::milliseconds minimumAutoScrollInterval{ 67 };
    static constexpr std::chrono::milliseconds autoScrollSettle{ 30 };
    static constexpr std::chrono::milliseconds stabilizationDuration{ 950 };
    static constexpr std::chrono::milliseconds switchAnimationSuppression{ 1200 };

    explicit MessageScrollMachine(QObject *parent = nullptr);

    // The clock of the delays; the system clock unless a test gives its own.
    void setClock(Clock *clock) { m_clock = clock; }

    bool isThreadLoading() const { return m_isThreadLoading; }
    void setThreadLoading(bool loading);
    double bottomInsetHeight() const { return m_bottomInsetHeight; }
    void setBottomInsetHeight(double height);
    int autoLoadTriggerRow() const { return m_autoLoadTriggerRow; }
    void setAutoLoadTriggerRow(int row);

    bool isPinnedToBottom() const { return m_isPinned; }
    bool isStabilizing() const { return m_isStabilizing; }
    bool holdsBottom() const { return m_holdsBottom; }
    double bottomSpacerHeight() const;

    // The list appeared, or went away.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // Another conversation is shown.
    Q_INVOKABLE void conversationChanged();
    Q_INVOKABLE void messageCountChanged(int oldCount, int newCount);
    // A message was appended or removed, or the last one replaced.
    Q_INVOKABLE void scrollTokenChanged();
    // The user asked for the newest message ("Scroll to latest").
    Q_INVOKABLE void scrollToBottomRequested();
    // Where the list stands: its content position and size, the viewport's height, and the extent
    // in content coordinates of the row that loads older messages and of the last row (a height of
    // 0 for a row that is not laid out).
    Q_INVOKABLE void updateGeometry(double contentY, double originY, double contentHeight, double viewportHeight,
        double triggerRowY, double triggerRowHeight, double lastRowY, double lastRowHeight);

    // The same, read from a ListView of the messages: its content geometry and its rows.
    Q_INVOKABLE void updateGeometryOf(QQuickItem *list);

Q_SIGNALS:
    void isThreadLoadingChanged();
    void bottomInsetHeightChanged();
    void autoLoadTriggerRowChanged();
    void stateChanged();
    // Scroll to the bottom now, animated or not.
    void scrollToBottom(bool animated);
    void pinnedToBottomChanged(bool pinned);
    // The newest message came into view (true) or left it (false).
    void latestMessageVisibilityChanged(bool visible);
    // The row that loads older messages came into view.
    void loadOlderRequested();

private:
    using Milliseconds = std::chrono::milliseconds;

    void scheduleScrollToBottom(bool animated, bool immediate);
    void performScrollToBottom(bool animated);
    void handleNearBottomChange(bool nearBottom);
    void beginStabilization();
    void scheduleEndOfStabilization();
    void endStabilization();
    void setHoldsBottom(bool holds);
    void setPinned(bool pinned);
    void reportLatestVisibility(bool visible);
    Milliseconds now() const { return m_clock->monotonicNow(); }

    Clock *m_clock;
    bool m_isThreadLoading = false;
    double m_bottomInsetHeight = 0;
    int m_autoLoadTriggerRow = -1;

    bool m_isPinned = true;
    bool m_isStabilizing = false;
    bool m_holdsBottom = false;
    bool m_suppressAnimatedAutoScroll = true;
    bool m_isLatestVisible = true;
    bool m_isTriggerVisible = false;
    std::optional<Milliseconds> m_lastAutoScrollAt;
    Milliseconds m_animationSuppressedUntil{ 0 };
    TimerHandle m_pendingScroll;
    TimerHandle m_stabilizationEnd;
};
