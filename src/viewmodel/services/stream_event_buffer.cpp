#include "viewmodel/services/stream_event_buffer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>

using ClaudeCLIService::StreamingEvent;

namespace {

// Merges `next` into `last` when the two are joined or the later replaces the earlier.
bool coalesce(StreamingEvent &last, StreamingEvent &next)
{
    if (auto *earlier = std::get_if<StreamingEvent::AssistantDelta>(&last.value)) {
        if (const auto *later = next.as<StreamingEvent::AssistantDelta>(); later && !later->startsTextBlock) {
            earlier->text += later->text;
            return true;
        }
    } else if (auto *earlier = std::get_if<StreamingEvent::ReasoningDelta>(&last.value)) {
        if (const auto *later = next.as<StreamingEvent::ReasoningDelta>()) {
            earlier->text += later->text;
            return true;
        }
    } else if ((last.as<StreamingEvent::AssistantSnapshot>() && next.as<StreamingEvent::AssistantSnapshot>())
        || (last.as<StreamingEvent::TodoSnapshot>() && next.as<StreamingEvent::TodoSnapshot>())) {
        last = std::move(next);
        return true;
    }
    return false;
}

// Runs `step` on the GUI thread later. The application object outlives every window, so the call
// is never posted to an object that another thread may be destroying.
template <typename Step> void onGuiThread(Step step)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<StreamEventBuffer> StreamEventBuffer::create(QUuid runID, QObject *window, Clock &clock, Sink sink)
{
    return std::shared_ptr<StreamEventBuffer>(new StreamEventBuffer(runID, window, clock, std::move(sink)));
}

StreamEventBuffer::StreamEventBuffer(QUuid runID, QObject *window, Clock &clock, Sink sink)
    : m_runID(runID)
    , m_window(window)
    , m_clock(clock)
    , m_sink(std::move(sink))
{ }

StreamEventBuffer::~StreamEventBuffer() = default;

void StreamEventBuffer::enqueue(StreamingEvent event, std::optional<QUuid> composingContextID)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed)
        return;
    if (event.as<StreamingEvent::ResultText>())
        m_resultArrived = true;
    if (!m_pending.isEmpty() && m_pending.last().composingContextID == composingContextID
        && coalesce(m_pending.last().event, event)) {
        // Merged into the entry that is already waiting.
    } else {
        m_pending.append({ std::move(event), composingContextID });
    }
    if (m_pending.size() >= maxBatchSize) {
        if (!m_flushRequested) {
            m_flushRequested = true;
            wakeGuiThread(Wake::Now);
        }
    } else if (!m_timerRequested) {
        m_timerRequested = true;
        wakeGuiThread(Wake::Timer);
    }
}

void StreamEventBuffer::wakeGuiThread(Wake wake)
{
    onGuiThread([weak = weak_from_this(), wake] {
        const std::shared_ptr<StreamEventBuffer> self = weak.lock();
        if (!self || !self->m_window)
            return;
        if (wake == Wake::Timer)
            self->armTimer();
        else if (self->pendingCount() >= maxBatchSize)
            self->flush(); // unless the timer took the events in the meantime
    });
}

void StreamEventBuffer::armTimer()
{
    m_timer.cancel();
    // The first events after a quiet stretch go at once (an answer's first word is not held back);
    // later ones wait out the rest of the interval since the last batch.
    const std::chrono::milliseconds sinceLast
        = m_lastDelivery ? m_clock.monotonicNow() - *m_lastDelivery : flushInterval;
    if (sinceLast >= flushInterval) {
        flush();
        return;
    }
    m_timer = m_clock.singleShot(flushInterval - sinceLast, m_window, [weak = weak_from_this()] {
        if (const std::shared_ptr<StreamEventBuffer> self = weak.lock())
            self->flush();
    });
}

QList<StreamEventBuffer::Entry> StreamEventBuffer::takePending()
{
    QMutexLocker lock(&m_mutex);
    m_timerRequested = false;
    m_flushRequested = false;
    QList<Entry> batch;
    batch.swap(m_pending);
    m_pending.reserve(batch.size());
    return batch;
}

void StreamEventBuffer::flush()
{
    m_timer.cancel();
    const QList<Entry> batch = takePending();
    deliver(batch);
}

void StreamEventBuffer::deliver(const QList<Entry> &batch)
{
    if (batch.isEmpty() || !m_window || !m_sink)
        return;
    m_lastDelivery = m_clock.monotonicNow();
    m_sink(m_runID, batch);
}

void StreamEventBuffer::finish(std::function<void()> then)
{
    {
        QMutexLocker lock(&m_mutex);
        m_closed = true; // what comes after the run's end is dropped
        m_ended = true;
    }
    // Holds the buffer: the run task lets go of it when it has called this, and a torn-down run is
    // no longer in the run table, yet the run must still be finished.
    onGuiThread([self = shared_from_this(), then = std::move(then)] {
        if (!self->m_window)
            return;
        self->m_timer.cancel();
        QList<Entry> batch;
        {
            QMutexLocker lock(&self->m_mutex);
            batch.swap(self->m_pending);
        }
        self->deliver(batch);
        // The sink may have destroyed the window.
        if (self->m_window && then)
            then();
    });
}

void StreamEventBuffer::close()
{
    m_timer.cancel();
    QMutexLocker lock(&m_mutex);
    m_closed = true;
    m_pending.clear();
}

qsizetype StreamEventBuffer::pendingCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_pending.size();
}

bool StreamEventBuffer::isClosed() const
{
    QMutexLocker lock(&m_mutex);
    return m_closed;
}

bool StreamEventBuffer::hasEnded() const
{
    QMutexLocker lock(&m_mutex);
    return m_ended;
}

bool StreamEventBuffer::hasResult() const
{
    QMutexLocker lock(&m_mutex);
    return m_resultArrived;
}
