#include "viewmodel/transcript/message_history_window.h"

#include <algorithm>

using namespace Qt::StringLiterals;

int MessageHistoryWindow::visibleCount(int total) const
{
    return m_limit < 1 ? std::min(total, defaultSize) : std::min(total, m_limit);
}

void MessageHistoryWindow::reset(int total)
{
    m_limit = std::min(total, defaultSize);
    m_isExpanding = false;
    m_hasExpanded = false;
}

void MessageHistoryWindow::adjust(int oldTotal, int newTotal)
{
    if (newTotal <= 0) {
        m_limit = 0;
        m_isExpanding = false;
        m_hasExpanded = false;
    } else if (oldTotal == 0) {
        m_limit = std::min(newTotal, defaultSize);
    } else if (newTotal < oldTotal) {
        m_limit = std::min(std::max(m_limit, defaultSize), newTotal);
        if (m_limit <= defaultSize)
            m_hasExpanded = false;
    } else if (m_hasExpanded) {
        const int shown = m_limit > 0 ? std::min(m_limit, newTotal) : std::min(newTotal, defaultSize);
        m_limit = std::min(shown + (newTotal - oldTotal), newTotal);
    } else {
        m_limit = std::min(std::max(m_limit, defaultSize), newTotal);
    }
}

bool MessageHistoryWindow::expand(int total)
{
    if (hiddenCount(total) <= 0 || m_isExpanding)
        return false;
    m_isExpanding = true;
    m_hasExpanded = true;
    m_limit = std::min(visibleCount(total) + loadStep, total);
    return true;
}

QString MessageHistoryWindow::loadEarlierTitle(int hiddenCount)
{
    return hiddenCount > loadStep ? u"Load %1 earlier messages"_s.arg(loadStep) : u"Show earlier messages"_s;
}

QString MessageHistoryWindow::showingLatestTitle(int visibleCount, int totalCount)
{
    return u"Showing latest %1 of %2 messages"_s.arg(visibleCount).arg(totalCount);
}
