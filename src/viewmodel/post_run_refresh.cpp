#include "viewmodel/post_run_refresh.h"

#include "platform/clock.h"
#include "viewmodel/services.h"
#include "viewmodel/window_operations.h"
#include "viewmodel/window_state.h"

PostRunRefresh::PostRunRefresh(WindowState &state, const Services &services, WindowOperations &operations,
    QObject *window, std::function<void(const QString &threadID)> markThreadCompleted)
    : m_state(state)
    , m_services(services)
    , m_operations(operations)
    , m_window(window)
    , m_markThreadCompleted(std::move(markThreadCompleted))
{ }

std::optional<QDateTime> PostRunRefresh::threadVisibilityCutoffDate() const
{
    const int days = m_state.sidebar.threadVisibilityMaxAgeDays.get();
    if (days < 1)
        return std::nullopt;
    return m_services.clock->now().addDays(-days);
}

void PostRunRefresh::rebuildThreadList(const PostRunRefreshInputs &)
{
    WindowOperations::call(m_operations.reloadSessions);
}

void PostRunRefresh::announceThreadCompletion(const QString &, const QList<ClaudeThreadFolder> &) { }
