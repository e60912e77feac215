#include "ui/richcontent/streaming_markdown_state.h"

#include "ui/richcontent/rich_content_clock.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A jump longer than this shows at once.
constexpr qsizetype largestThrottledJump = 95;

bool endsAtBoundary(const QString &text)
{
    static constexpr QLatin1StringView endings[] = { "\n"_L1, "```"_L1, ". "_L1, "! "_L1, "? "_L1 };
    return std::ranges::any_of(endings, [&](QLatin1StringView ending) { return text.endsWith(ending); });
}

} // namespace

StreamingChatMarkdownState::StreamingChatMarkdownState(QObject *parent)
    : QObject(parent)
{ }

StreamingChatMarkdownState::~StreamingChatMarkdownState()
{
    cancelPendingTasks();
}

double StreamingChatMarkdownState::revealSpringResponse(double distance)
{
    const double steps = std::ceil(std::max(distance, 0.0) / 72);
    return std::min(0.42 + 0.055 * (std::max(steps, 1.0) - 1), 2.4);
}

std::chrono::milliseconds StreamingChatMarkdownState::revealTeardownDelay(double contentHeight)
{
    // Truncated to whole milliseconds; the small allowance keeps 2.7 s from reading as 2699.99 ms.
    return std::chrono::milliseconds(qint64(std::floor((revealSpringResponse(contentHeight) + 0.3) * 1000 + 1e-6)));
}

void StreamingChatMarkdownState::setMarkdown(const QString &markdown)
{
    if (markdown == m_markdown)
        return;
    const QString shown = shownMarkdown();
    m_markdown = markdown;
    Q_EMIT markdownChanged();
    if (m_active)
        scheduleCommit(m_markdown);
    if (shownMarkdown() != shown)
        Q_EMIT shownMarkdownChanged();
}

void StreamingChatMarkdownState::setStreaming(bool streaming)
{
    if (streaming == m_isStreaming)
        return;
    m_isStreaming = streaming;
    Q_EMIT isStreamingChanged();
    if (!m_isStreaming) {
        commit(m_markdown);
        finishReveal();
    }
}

void StreamingChatMarkdownState::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
    if (m_reduceMotion) {
        m_teardown.cancel();
        setReveal(m_contentHeight + feather + overlap, false);
        setRevealEffectActive(false);
    }
}

void StreamingChatMarkdownState::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (m_active)
        commit(m_markdown);
    else
        cancelPendingTasks();
}

void StreamingChatMarkdownState::setContentHeight(double height)
{
    if (height == m_contentHeight)
        return;
    m_contentHeight = height;
    Q_EMIT contentHeightChanged();
    if (m_reduceMotion) {
        m_teardown.cancel();
        setReveal(height + feather + overlap, false);
        setRevealEffectActive(false);
        return;
    }
    if (m_isStreaming) {
        const double target = height + overlap;
        if (m_revealedHeight > target)
            return setReveal(target, false);
        if (m_revealedHeight == target)
            return;
        setRevealEffectActive(true);
        m_teardown.cancel();
        return setReveal(target, true, revealSpringResponse(target - m_revealedHeight));
    }
    if (!m_isRevealEffectActive)
        return setReveal(height + overlap, false);
    const double target = height + feather + overlap;
    setReveal(target, true, revealSpringResponse(target - m_revealedHeight));
}

void StreamingChatMarkdownState::commit(const QString &text)
{
    m_flush.cancel();
    m_pending.reset();
    m_lastCommitAt = RichContentClock::clock().monotonicNow();
    const QString shown = shownMarkdown();
    m_displayed = text;
    if (shownMarkdown() != shown)
        Q_EMIT shownMarkdownChanged();
}

void StreamingChatMarkdownState::scheduleCommit(const QString &text)
{
    const qsizetype shown = m_displayed.size();
    if (text.isEmpty() || !m_isStreaming || m_displayed.isEmpty() || text.size() < shown)
        return commit(text);
    const bool boundary = text.size() - shown > largestThrottledJump || endsAtBoundary(text);
    Clock &clock = RichContentClock::clock();
    const std::chrono::milliseconds elapsed
        = m_lastCommitAt ? clock.monotonicNow() - *m_lastCommitAt : std::chrono::milliseconds(0);
    if (boundary || elapsed >= minimumCommitInterval)
        return commit(text);
    m_pending = text;
    if (m_flush.isActive())
        return;
    m_flush = clock.singleShot(minimumCommitInterval - elapsed, this, [this] {
        if (m_pending)
            commit(*m_pending);
    });
}

void StreamingChatMarkdownState::cancelPendingTasks()
{
    m_flush.cancel();
    m_pending.reset();
    m_teardown.cancel();
}

void StreamingChatMarkdownState::finishReveal()
{
    if (!m_isRevealEffectActive)
        return;
    const double target = m_contentHeight + feather + overlap;
    if (m_reduceMotion) {
        setReveal(target, false);
        return setRevealEffectActive(false);
    }
    // The response comes from the whole height here, not from the distance left.
    setReveal(target, true, revealSpringResponse(m_contentHeight));
    m_teardown.cancel();
    m_teardown = RichContentClock::clock().singleShot(
        revealTeardownDelay(m_contentHeight), this, [this] { setRevealEffectActive(false); });
}

void StreamingChatMarkdownState::setReveal(double height, bool animated, double response)
{
    m_revealedHeight = height;
    m_revealAnimated = animated;
    m_revealResponse = response;
    Q_EMIT revealChanged();
}

void StreamingChatMarkdownState::setRevealEffectActive(bool active)
{
    if (active == m_isRevealEffectActive)
        return;
    m_isRevealEffectActive = active;
    Q_EMIT revealChanged();
}
