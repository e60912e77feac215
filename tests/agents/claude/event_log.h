#pragma once

#include "agents/claude/detail/stream_json_parser.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

// The events of a run, collected from every thread that emits them.
class EventLog
{
public:
    ClaudeCLIService::EventHandler handler()
    {
        return [this](const ClaudeCLIService::StreamingEvent &event) {
            const QMutexLocker locker(&m_lock);
            m_events.append(event);
        };
    }

    QList<ClaudeCLIService::StreamingEvent> events() const
    {
        const QMutexLocker locker(&m_lock);
        return m_events;
    }

    // The payloads of every event of one case, in order.
    template <typename Case> QList<Case> all() const
    {
        QList<Case> found;
        for (const auto &event : events()) {
            if (const Case *value = event.template as<Case>())
                found.append(*value);
        }
        return found;
    }

    template <typename Case> bool has() const { return !all<Case>().isEmpty(); }

private:
    mutable QMutex m_lock;
    QList<ClaudeCLIService::StreamingEvent> m_events;
};
