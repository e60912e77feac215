#include "git/git_refresh_scheduler.h"

GitRefreshScheduler::GitRefreshScheduler(Clock &clock, Loader loader, RunActivity isRunActive)
    : m_clock(clock)
    , m_loader(std::move(loader))
    , m_isRunActive(std::move(isRunActive))
{ }

void GitRefreshScheduler::requestRefresh()
{
    if (m_isLoading) {
        m_pendingAfterCurrentLoad = true;
        return;
    }
    m_lastRequestID = QUuid::createUuid();
    m_isLoading = true;
    m_pendingAfterCurrentLoad = false;
    m_loader(m_lastRequestID);
}

void GitRefreshScheduler::finishLoad()
{
    m_isLoading = false;
    if (m_pendingAfterCurrentLoad) {
        m_pendingAfterCurrentLoad = false;
        requestRefresh();
    }
}

void GitRefreshScheduler::scheduleDebouncedRefresh(std::optional<std::chrono::milliseconds> delay)
{
    if (!m_isRunActive())
        return;
    m_debounce.cancel();
    m_debounce = m_clock.singleShot(delay.value_or(editDebounceDelay), &m_timerContext, [this] {
        m_debounce = {};
        if (m_isRunActive())
            requestRefresh();
    });
}

void GitRefreshScheduler::updateRunRefreshLoop()
{
    if (!m_isRunActive()) {
        m_runLoop.cancel();
        m_runLoop = {};
        return;
    }
    if (m_runLoop.isActive())
        return;
    m_runLoop = m_clock.repeating(runRefreshPeriod, &m_timerContext, [this] {
        if (!m_isRunActive()) {
            m_runLoop.cancel();
            m_runLoop = {};
            return;
        }
        requestRefresh();
    });
}

void GitRefreshScheduler::runEnded()
{
    updateRunRefreshLoop();
    if (m_isRunActive())
        return;
    m_debounce.cancel();
    m_debounce = {};
    requestRefresh();
}

void GitRefreshScheduler::cancelTimers()
{
    m_debounce.cancel();
    m_debounce = {};
    m_runLoop.cancel();
    m_runLoop = {};
}

void GitRefreshScheduler::resetLoadState()
{
    m_isLoading = false;
    m_pendingAfterCurrentLoad = false;
}
