#pragma once

#include "model/claude_model_option.h"
#include "model/claude_thread_summary.h"
#include "viewmodel/base/task_handle.h"
#include "viewmodel/titles/title_state.h"

#include <QDateTime>
#include <QHash>
#include <QLatin1StringView>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

class Session;
class Settings;
class Threads;
class ThreadMetadata;
class ThreadTitlePort;
struct Services;

// Short titles for the listed threads that have none, asked of the agents' CLIs in passes of at
// most 12 threads, newest first, at most two title commands at a time in the whole process (a pass
// keeps two under way). A failed thread is tried again after 2, 5, 15 and 30 s and given up at its
// fifth failure. Every title command is billed to the user, so passes only look at threads changed
// in the last 7 days, and the user can turn automatic titles off. GUI thread; the commands run on
// worker threads.
class ThreadTitleController
{
public:
    ThreadTitleController(const Session &session, const Settings &settings, Threads &threads, const Services &services,
        ThreadMetadata &metadata, QObject *window);

    const TitleState &state() const { return m_state; }

    static constexpr qsizetype threadsPerPass = 12;
    static constexpr std::array<std::chrono::milliseconds, 4> retryDelays{ std::chrono::seconds(2),
        std::chrono::seconds(5), std::chrono::seconds(15), std::chrono::seconds(30) };
    static constexpr int failuresBeforeGivingUp = 5;
    static constexpr std::chrono::milliseconds retryWaitStep{ 1000 };
    // One title command at a time in the process, and no more than this many per launch (titles
    // cost the user's quota; the newest threads come first, older ones in a later launch).
    static constexpr int concurrentTitleCommands = 1;
    static constexpr int titleCommandsPerLaunch = 36;
    // The title commands this launch started, over all windows; tests start each from none.
    static int titleCommandsStarted();
    static void resetTitleCommandsStarted();

    // Starts a pass over the threads of the folders unless one runs, titles are off, the window is
    // not signed in, or the launch's title commands are spent; a pass ends by starting the next one
    // and arming the retry timer.
    void generateThreadTitles(const QList<ClaudeThreadFolder> &folders);

    // A primary thread with an opening message, not given up, not waiting for its retry, and without
    // a custom or generated title in the thread metadata.
    bool isTitleGenerationCandidate(const ClaudeThreadSummary &thread, const QDateTime &now) const;
    // The thread's starting model when still offered, else the offered model of the thread's provider
    // whose label its first labelled message names, else the first offered model of its provider.
    std::optional<ClaudeModelOption> titleGenerationModel(const ClaudeThreadSummary &thread) const;

    // A title (none: a failure) for a thread: stored in the metadata and shown in the sidebar.
    void applyGeneratedTitle(const std::optional<QString> &title, const QString &threadID);
    void recordTitleGenerationFailure(const QString &threadID);
    // Arms the one retry timer for the earliest retry time; it waits while a pass runs.
    void scheduleTitleGenerationRetry();
    // A run in the thread ended: it may be tried again at once.
    void clearTitleGenerationFailures(const QString &threadID);

    // Routes a title request by the model id: "kimi-modal-" gives none, the Codex ids go to
    // `codex exec`, every other id (Kimi included, with its environment) to `claude`. Blocks.
    static std::optional<QString> requestThreadTitle(ThreadTitlePort &port, const ClaudeModelOption &model,
        const QString &message, const QString &projectPath, const QHash<QString, QString> &environment);

private:
    struct BatchItem {
        ClaudeThreadSummary thread;
        ClaudeModelOption model;
        bool kimiReasoningEnabled = false;
    };
    using Batch = std::shared_ptr<const QList<BatchItem>>;
    // A pass under way: the next item to ask for and the commands still running.
    struct PassRun {
        TaskHandle pass;
        Batch batch;
        qsizetype next = 0;
        int running = 0;
        bool finished = false;
    };

    // Starts the title command of the pass's next item, or ends the pass once nothing is left.
    void startNextItem(const std::shared_ptr<PassRun> &run);
    void finishPass(const TaskHandle &pass);
    void armRetry(std::chrono::milliseconds delay);

    TitleState m_state;
    const Session &m_session;
    const Settings &m_settings;
    Threads &m_threads;
    const Services &m_services;
    ThreadMetadata &m_metadata;
    QObject *m_window;
};
