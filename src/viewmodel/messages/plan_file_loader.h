#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QString>

#include <optional>

// Reads the plan file a plan-mode run wrote, for its plan card. The file may appear a little after
// the run names it, so the loader polls: up to 32 attempts 0.25 s apart for a live run, 12 for a
// finished one, then one last read whose outcome stands. Every attempt resolves and reads on a
// worker thread and only regular files of at most byteLimit bytes of UTF-8 are read, so a FIFO, a
// device or a huge file never holds up the window. GUI thread only; the delays go through the
// clock.
class PlanFileLoader : public QObject
{
    Q_OBJECT

public:
    // A plan larger than this is not shown as a card (the run's summary stands in for it).
    static constexpr qint64 byteLimit = 1024 * 1024;
    static constexpr int liveAttempts = 32;
    static constexpr int finishedAttempts = 12;
    static constexpr std::chrono::milliseconds attemptInterval{ 250 };

    // Where a relative plan file is looked for (PlanFiles::resolvePlanFilePath).
    struct Search {
        std::optional<QString> projectPath;
        QString plansFolder;
        bool operator==(const Search &) const = default;
    };

    struct Request {
        QString planFilePath; // as the run recorded it: a name, a path, a file URL
        Search search;
        bool isLive = false;
    };

    explicit PlanFileLoader(Clock &clock, QObject *parent = nullptr);

    // Starts polling afresh; a poll under way is dropped (its results are never reported).
    void start(const Request &request);
    void cancel();
    bool isPolling() const { return m_polling; }

    // One attempt: the resolved file's text as read; nothing when no file is found, it is not a
    // regular file, is larger than the limit, cannot be read or is not UTF-8. Blocking; any thread.
    static std::optional<QString> readPlanFile(const QString &planFilePath, const Search &search);

Q_SIGNALS:
    // The poll's outcome: the first non-blank text, or after the last attempt whatever the final
    // read gave (blank text, or nothing).
    void finished(const std::optional<QString> &content);

private:
    void attempt(int index);
    void finish(const std::optional<QString> &content);

    Clock &m_clock;
    Request m_request;
    int m_attempts = 0;
    quint64 m_generation = 0;
    bool m_polling = false;
    TimerHandle m_wait;
};
