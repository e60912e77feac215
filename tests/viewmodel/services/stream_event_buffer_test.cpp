#include "viewmodel/services/stream_event_buffer.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using ClaudeCLIService::StreamingEvent;

namespace {

// A buffer whose batches are collected, on a window object of the test, with virtual time.
struct Collector {
    VirtualClock clock;
    QObject window;
    QList<QList<StreamEventBuffer::Entry>> batches;
    std::shared_ptr<StreamEventBuffer> buffer = StreamEventBuffer::create(QUuid::createUuid(), &window, clock,
        [this](const QUuid &, const QList<StreamEventBuffer::Entry> &batch) { batches.append(batch); });

    QStringList delivered() const
    {
        QStringList names;
        for (const auto &batch : batches) {
            for (const StreamEventBuffer::Entry &entry : batch)
                names.append(entry.event.debugText());
        }
        return names;
    }
};

StreamingEvent delta(const QString &text)
{
    return { StreamingEvent::AssistantDelta{ text } };
}

StreamingEvent line(int n)
{
    return { StreamingEvent::StdoutLine{ QString::number(n) } };
}

} // namespace

TEST(StreamEventBuffer, MergesDeltasAndSnapshotsOfOneContextOnly)
{
    Collector c;
    const QUuid other = QUuid::createUuid();
    c.buffer->enqueue({ StreamingEvent::ReasoningDelta{ u"a"_s } });
    c.buffer->enqueue({ StreamingEvent::ReasoningDelta{ u"b"_s } });
    c.buffer->enqueue(delta(u"c"_s));
    c.buffer->enqueue(delta(u"d"_s));
    c.buffer->enqueue(delta(u"e"_s), other);
    c.buffer->enqueue({ StreamingEvent::TodoSnapshot{ { { u"one"_s, u"pending"_s, {} } } } });
    c.buffer->enqueue({ StreamingEvent::TodoSnapshot{ { { u"two"_s, u"pending"_s, {} } } } });
    c.buffer->enqueue(line(1));
    c.buffer->enqueue({ StreamingEvent::AssistantSnapshot{ u"first"_s } });
    c.buffer->enqueue({ StreamingEvent::AssistantSnapshot{ u"second"_s } });
    QCoreApplication::processEvents();
    ASSERT_EQ(c.batches.size(), 1);
    EXPECT_EQ(c.delivered(),
        QStringList({ uR"(["reasoningDelta","ab"])"_s, uR"(["assistantDelta","cd"])"_s, uR"(["assistantDelta","e"])"_s,
            uR"(["todoSnapshot",[{"content":"two","status":"pending"}]])"_s, uR"(["stdoutLine","1"])"_s,
            uR"(["assistantSnapshot","second"])"_s }));
}

// The first events after a quiet stretch go on the GUI thread's next turn; those that follow within
// 33 ms of a batch wait until 33 ms after it, joined into one batch.
TEST(StreamEventBuffer, FirstEventsAfterAQuietStretchGoAtOnceLaterOnesAtMostEvery33Ms)
{
    Collector c;
    c.buffer->enqueue(delta(u"first"_s));
    QCoreApplication::processEvents();
    ASSERT_EQ(c.delivered(), QStringList({ uR"(["assistantDelta","first"])"_s })) << "the first word is not held";

    c.clock.advance(10ms);
    c.buffer->enqueue(delta(u"second"_s));
    QCoreApplication::processEvents();
    c.buffer->enqueue(delta(u"third"_s));
    QCoreApplication::processEvents();
    c.clock.advance(22ms);
    EXPECT_EQ(c.batches.size(), 1) << "within 33 ms of the last batch the next one waits";
    c.clock.advance(1ms);
    ASSERT_EQ(c.batches.size(), 2);
    EXPECT_EQ(c.delivered().last(), uR"(["assistantDelta","secondthird"])"_s);

    c.clock.advance(40ms);
    c.buffer->enqueue(line(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(c.batches.size(), 3) << "after a quiet stretch the next event goes at once";
}

TEST(StreamEventBuffer, FiftySixWaitingEventsGoAtOnce)
{
    Collector c;
    std::thread producer([&] {
        for (int i = 0; i < 57; ++i)
            c.buffer->enqueue(line(i));
    });
    producer.join();
    ASSERT_TRUE(waitUntil([&] { return !c.batches.isEmpty(); }, 5s)) << "no flush without the timer";
    EXPECT_GE(c.batches.first().size(), 56);
    c.clock.advance(33ms);
    EXPECT_EQ(c.delivered().size(), 57);
}

TEST(StreamEventBuffer, FinishDeliversEverythingThenEndsAndLaterEventsAreDropped)
{
    Collector c;
    bool finished = false;
    std::thread producer([&] {
        c.buffer->enqueue(line(1));
        c.buffer->enqueue(line(2));
        c.buffer->finish([&] {
            finished = true;
            EXPECT_EQ(c.delivered().size(), 2) << "the run ends after its last events were applied";
        });
        c.buffer->enqueue(line(3));
    });
    producer.join();
    ASSERT_TRUE(waitUntil([&] { return finished; }, 5s));
    c.clock.advance(1s);
    EXPECT_EQ(c.delivered().size(), 2);
    EXPECT_TRUE(c.buffer->isClosed());
}

TEST(StreamEventBuffer, CloseDropsWhatIsPending)
{
    Collector c;
    c.buffer->enqueue(line(1));
    QCoreApplication::processEvents();
    c.buffer->enqueue(line(2)); // waits for the interval after the first batch
    QCoreApplication::processEvents();
    c.buffer->close();
    c.buffer->enqueue(line(3));
    QCoreApplication::processEvents();
    c.clock.advance(1s);
    EXPECT_EQ(c.delivered(), QStringList({ uR"(["stdoutLine","1"])"_s }));
}

// Four producers stream at once against the real clock: each producer's events arrive in its own
// order, its deltas joined byte for byte, in about 30 timed batches a second plus one per 56 events.
TEST(StreamEventBuffer, FourProducersKeepTheirOrder)
{
    constexpr int producers = 4;
    constexpr int perProducer = 10'000;
    QObject window;
    QList<QList<StreamEventBuffer::Entry>> batches;
    auto buffer = StreamEventBuffer::create(QUuid::createUuid(), &window, Clock::system(),
        [&](const QUuid &, const QList<StreamEventBuffer::Entry> &batch) { batches.append(batch); });
    QList<QUuid> contexts;
    for (int p = 0; p < producers; ++p)
        contexts.append(QUuid::createUuid());

    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<std::thread> threads;
    QList<QString> sentDeltas(producers);
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                if (i % 3 == 0) {
                    buffer->enqueue(line(i), contexts[p]);
                } else if (i % 3 == 1) {
                    const QString text = u"%1é%2 "_s.arg(p).arg(i);
                    sentDeltas[p] += text;
                    buffer->enqueue(delta(text), contexts[p]);
                } else {
                    buffer->enqueue({ StreamingEvent::ReasoningDelta{ u"r"_s } }, contexts[p]);
                }
                if (i % 64 == 0)
                    QThread::usleep(50); // a stream, not one burst
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    bool finished = false;
    buffer->finish([&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; }, 30s));
    const double seconds = double(elapsed.elapsed()) / 1000.0;

    QList<QString> receivedDeltas(producers);
    QList<int> lastLine(producers, -1);
    qsizetype events = 0;
    for (const auto &batch : std::as_const(batches)) {
        events += batch.size();
        for (const StreamEventBuffer::Entry &entry : batch) {
            const auto p = contexts.indexOf(*entry.composingContextID);
            ASSERT_GE(p, 0);
            if (const auto *d = entry.event.as<StreamingEvent::AssistantDelta>())
                receivedDeltas[p] += d->text;
            if (const auto *l = entry.event.as<StreamingEvent::StdoutLine>()) {
                const int n = l->line.toInt();
                EXPECT_GT(n, lastLine[p]) << "producer " << p;
                lastLine[p] = n;
            }
        }
    }
    for (int p = 0; p < producers; ++p) {
        EXPECT_EQ(receivedDeltas[p], sentDeltas[p]) << "producer " << p;
        EXPECT_EQ(lastLine[p], perProducer - 1 - (perProducer - 1) % 3);
    }
    EXPECT_LE(batches.size(), qsizetype(seconds * 30 + double(events) / 56 + 3))
        << batches.size() << " batches of " << events << " events in " << seconds << " s";
}

// The window goes away while four producers still stream: nothing reaches the dead window, and the
// producers and the run's end carry on.
TEST(StreamEventBuffer, WindowDestroyedMidStream)
{
    VirtualClock clock;
    auto window = std::make_unique<QObject>();
    bool windowGone = false;
    int batchesBefore = 0;
    int batchesAfter = 0;
    std::shared_ptr<StreamEventBuffer> buffer = StreamEventBuffer::create(QUuid::createUuid(), window.get(), clock,
        [&](const QUuid &, const QList<StreamEventBuffer::Entry> &) { ++(windowGone ? batchesAfter : batchesBefore); });
    std::atomic_bool stop = false;
    std::atomic_int enqueued = 0;
    std::vector<std::thread> threads;
    for (int p = 0; p < 4; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; !stop; ++i) {
                buffer->enqueue(i % 2 ? delta(u"x"_s) : line(p * 1'000'000 + i));
                ++enqueued;
            }
        });
    }
    // Each frame of the clock finds new events from the producers.
    const auto frames = [&] {
        for (int i = 0; i < 20; ++i) {
            const int seen = enqueued;
            if (!waitUntil([&] { return enqueued > seen + 8; }))
                return false;
            clock.advance(33ms);
        }
        return true;
    };
    const bool streamedWhileAlive = frames();
    window.reset();
    windowGone = true;
    const bool streamedAfter = frames();
    stop = true;
    for (std::thread &thread : threads)
        thread.join();
    ASSERT_TRUE(streamedWhileAlive && streamedAfter);
    bool finished = false;
    buffer->finish([&] { finished = true; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GT(batchesBefore, 0) << "the stream reached the window while it lived";
    EXPECT_EQ(batchesAfter, 0);
    EXPECT_FALSE(finished) << "a run whose window is gone is not finished there";
}
