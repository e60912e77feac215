#pragma once

#include "agents/claude/streaming_event.h"
#include "platform/clock.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The events of one run on their way from the threads that read the agent's output to the GUI
// thread, which applies them in batches.
//
// Any thread enqueues. Consecutive answer deltas (and consecutive reasoning deltas) of one composing
// context are joined, and of two consecutive assistant snapshots, or to-do snapshots, only the later
// is kept; nothing else is merged. The GUI thread takes everything pending at once when the last
// batch went 33 ms ago or more (or none went yet), else 33 ms after the last batch, and at once when
// 56 events wait. Every take happens on the GUI
// thread, so batches reach the sink in the order the events were enqueued.
//
// No thread ever waits for another: enqueue() only holds a short lock around the pending list, and
// the GUI thread is woken by queued calls. The 33 ms delay runs on the window's Clock (on the GUI
// thread), so tests can drive it in virtual time.
//
// The buffer is shared between the window (its run table) and the run task (its bridge). The sink
// and the clock are only touched on the GUI thread, and only while the window object lives.
class StreamEventBuffer : public std::enable_shared_from_this<StreamEventBuffer>
{
public:
    struct Entry {
        ClaudeCLIService::StreamingEvent event;
        std::optional<QUuid> composingContextID; // the new chat the run belongs to, if any
    };
    // Applies one batch on the GUI thread, oldest first.
    using Sink = std::function<void(const QUuid &runID, const QList<Entry> &batch)>;

    static constexpr std::chrono::milliseconds flushInterval{ 33 }; // about 1/30 s
    static constexpr qsizetype maxBatchSize = 56;

    // `window` bounds the buffer's GUI-thread work: once it is destroyed nothing more reaches the
    // sink or the clock.
    static std::shared_ptr<StreamEventBuffer> create(QUuid runID, QObject *window, Clock &clock, Sink sink);

    StreamEventBuffer(const StreamEventBuffer &) = delete;
    StreamEventBuffer &operator=(const StreamEventBuffer &) = delete;
    ~StreamEventBuffer();

    QUuid runID() const { return m_runID; }

    // Any thread. Dropped once the buffer is closed.
    void enqueue(ClaudeCLIService::StreamingEvent event, std::optional<QUuid> composingContextID = std::nullopt);

    // Any thread, at the end of the run: one queued step on the GUI thread closes the buffer, takes
    // every pending event and hands it to the sink, and only then runs `then` (while the window
    // lives). Events enqueued before this call are all delivered; later ones are dropped.
    void finish(std::function<void()> then);

    // GUI thread: closes the buffer and drops whatever is pending (the run's state is torn down).
    void close();

    // GUI thread: takes everything pending and hands it to the sink now.
    void flush();

    bool isClosed() const;
    // Any thread: whether finish() was called, that is the run's child side is over (the agent has
    // exited) and its outcome is on its way to the GUI thread, even while that step still waits.
    bool hasEnded() const;
    // Any thread: whether the agent's result has arrived (enqueued, applied or not): its answer is
    // whole, and only the agent's exit is still to come.
    bool hasResult() const;
    qsizetype pendingCount() const;

private:
    StreamEventBuffer(QUuid runID, QObject *window, Clock &clock, Sink sink);

    enum class Wake { Timer, Now };
    // Asks the GUI thread to arm the flush timer or to flush at once; called with the lock held.
    void wakeGuiThread(Wake wake);
    void armTimer(); // GUI thread
    QList<Entry> takePending();
    void deliver(const QList<Entry> &batch);

    const QUuid m_runID;
    QPointer<QObject> m_window; // read on the GUI thread only
    Clock &m_clock;
    Sink m_sink;

    mutable QMutex m_mutex;
    QList<Entry> m_pending;
    bool m_closed = false;
    bool m_ended = false; // finish() was called
    bool m_resultArrived = false; // a result event was enqueued
    bool m_timerRequested = false; // a wake for the timer is on its way or the timer is armed
    bool m_flushRequested = false; // a wake to flush at once is on its way

    TimerHandle m_timer; // GUI thread only
    std::optional<std::chrono::milliseconds> m_lastDelivery; // GUI thread only: when the last batch went
};
