#include "agent_clis.h"
#include "cli_environment.h"
#include "mock_server.h"
#include "platform/preferences.h"
#include "platform/serial_file_writer.h"
#include "platform/user_defaults.h"
#include "storage/thread_metadata_file.h"
#include "thread_list_fixture.h"
#include "viewmodel/conversation/selection_controller.h"
#include "viewmodel/titles/thread_title_controller.h"

#include <QMutex>
#include <QSemaphore>

#include <atomic>

namespace {

// Title commands answered from a table, counting what was asked (and, where a test sets a gate,
// holding each call until the test lets it go).
class ScriptedTitles final : public ThreadTitlePort
{
public:
    struct Call {
        QString cli; // "claude" or "codex"
        QString message;
        QString model;
        QHash<QString, QString> environment;
    };

    std::function<std::optional<QString>(const Call &)> answer = [](const Call &) { return u"Scripted Title"_s; };
    std::shared_ptr<QSemaphore> gate; // one acquire per call when set
    std::atomic_int running = 0;
    std::atomic_int mostRunning = 0;

    std::optional<QString> claudeThreadTitle(const QString &message, const QString &model, const QString &,
        const QHash<QString, QString> &environment) override
    {
        return take({ u"claude"_s, message, model, environment });
    }
    std::optional<QString> codexThreadTitle(const QString &message, const QString &model, const QString &) override
    {
        return take({ u"codex"_s, message, model, {} });
    }

    QList<Call> calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    std::optional<QString> take(const Call &call)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_calls.append(call);
        }
        const int now = ++running;
        for (int seen = mostRunning; now > seen && !mostRunning.compare_exchange_weak(seen, now);) { }
        if (gate)
            gate->acquire();
        --running;
        return answer(call);
    }

    QMutex m_mutex;
    QList<Call> m_calls;
};

// The process environment for the CLI children while a test runs: the title command hands its own
// environment on to `claude`.
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment(const QProcessEnvironment &environment)
    {
        for (const QString &name : environment.keys()) {
            m_saved.insert(name.toUtf8(),
                qEnvironmentVariableIsSet(qPrintable(name)) ? std::optional(qgetenv(qPrintable(name))) : std::nullopt);
            qputenv(qPrintable(name), environment.value(name).toUtf8());
        }
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

// The titles with their real neighbours: the thread list (whose full reloads start a pass, as the
// window connects them), the thread metadata and the settings.
struct TitlingFeatures {
    explicit TitlingFeatures(Services services)
        : features(std::move(services))
    {
        QObject::connect(&features.threads, &Threads::threadListLoaded, &owner,
            [this](const QList<ClaudeThreadFolder> &folders) { titles.generateThreadTitles(folders); });
    }

    ThreadMetadataEntry entry(const QString &threadID) const { return features.metadata.entry(threadID); }
    const TitleState &titleState() const { return titles.state(); }

    ThreadFeatures features;
    QObject owner;
    ThreadTitleController titles{ features.session, features.settings, features.threads, features.services,
        features.metadata, &owner };
};

class ThreadTitles : public ThreadList
{
protected:
    std::shared_ptr<ScriptedTitles> scripted = std::make_shared<ScriptedTitles>();

    // Each test is a launch of its own.
    ThreadTitles() { ThreadTitleController::resetTitleCommandsStarted(); }

    std::unique_ptr<TitlingFeatures> openTitling(std::shared_ptr<ThreadTitlePort> titles)
    {
        Services services = ports.services();
        services.threadTitles = std::move(titles);
        auto window = std::make_unique<TitlingFeatures>(services);
        window->features.session.setAuthState(ClaudeAuth::Authenticated{});
        window->features.settings.setThreadVisibilityMaxAgeDays(0);
        return window;
    }

    static int titledCount(const TitlingFeatures &window)
    {
        int count = 0;
        for (const ThreadMetadataEntry &entry : std::as_const(window.features.metadata.store().threads))
            count += entry.generatedTitle ? 1 : 0;
        return count;
    }

    using ThreadList::reload;
    void reload(TitlingFeatures &window) { reload(window.features); }
    using ThreadList::listedThreads;
    static QList<ClaudeThreadSummary> listedThreads(const TitlingFeatures &window)
    {
        return listedThreads(window.features);
    }

    // Reloads and runs the passes it starts to their end; the sizes of the passes, in order.
    QList<int> reloadAndTitle(TitlingFeatures &window)
    {
        window.features.threads.reloadSessions();
        QList<int> passes;
        TaskHandle seen;
        int titledBefore = 0;
        const auto note = [&] {
            const TaskHandle &pass = window.titleState().threadTitleGenerationTask;
            if (!(pass == seen)) {
                if (seen)
                    passes.append(titledCount(window) - titledBefore);
                titledBefore = titledCount(window);
                seen = pass;
            }
        };
        note();
        // Events are handled one at a time, so that each pass is seen while it runs.
        EXPECT_TRUE(waitUntil(
            [&] {
                ports.clock->runDue();
                note();
                return !window.features.session.state().isRefreshing.get()
                    && !window.titleState().threadTitleGenerationTask;
            },
            std::chrono::minutes(3)));
        note();
        return passes;
    }
};

} // namespace

// The real claude titles 31 threads from the loopback mock in passes of 12, 12 and 7, newest
// first, and each title reaches thread-metadata.json; a thread older than a week is titled too.
TEST_F(ThreadTitles, RealClaudeTitlesThirtyThreadsInPassesOfTwelve)
{
    const auto claude = AgentClis::executable(AgentCli::Claude);
    ASSERT_TRUE(claude) << claude.error().toStdString();
    auto mock = MockServer::start(MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s,
        { .arguments = { u"--side-text"_s, u"\"Notes Cleanup Plan.\""_s } });
    ASSERT_TRUE(mock) << mock.error().toStdString();
    QProcessEnvironment environment = CliEnvironment::claude(CliFolders::ofRunningTest(), **mock);
    environment.insert(u"PATH"_s, QFileInfo(*claude).absolutePath() + u":/usr/bin:/bin"_s);
    const ScopedEnvironment scoped(environment);
    const ClaudeCLIService::LocationContext location{ TestEnvironment::scratchHome(), environment };

    const QDateTime now = ports.clock->now();
    const QString old = writeGeneratedHistory(31, 3, now.addDays(-8)).last();
    const QStringList recent = writeGeneratedHistory(30, 3, now.addSecs(-60)); // all but the 31st
    auto window = openTitling(ProductionPorts::threadTitles([location] { return location; }));

    EXPECT_EQ(reloadAndTitle(*window), QList<int>({ 12, 12, 7 }));
    for (const QString &id : recent)
        EXPECT_EQ(window->entry(id).generatedTitle, u"Notes Cleanup Plan"_s);
    EXPECT_EQ(window->entry(old).generatedTitle, u"Notes Cleanup Plan"_s);
    for (const ClaudeThreadSummary &thread : listedThreads(*window)) {
        if (recent.contains(thread.id)) {
            EXPECT_EQ(thread.title, u"Notes Cleanup Plan"_s);
        }
    }

    SerialFileWriter::flushAll();
    const ThreadMetadataStore stored = ThreadMetadataFile::load(ThreadMetadataFile::defaultPath());
    int storedTitles = 0;
    for (const ThreadMetadataEntry &entry : stored.threads)
        storedTitles += entry.generatedTitle == u"Notes Cleanup Plan"_s ? 1 : 0;
    EXPECT_EQ(storedTitles, 31);
}

// Against a mock that always fails, the real claude is asked five times: at once and at +2, +7,
// +22 and +52 s of the clock; then the thread is given up and no further child starts.
TEST_F(ThreadTitles, RealClaudeFailingIsRetriedFourTimesThenGivenUp)
{
    const auto claude = AgentClis::executable(AgentCli::Claude);
    ASSERT_TRUE(claude) << claude.error().toStdString();
    auto mock = MockServer::start(
        MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s, { .scenario = u"error"_s });
    ASSERT_TRUE(mock) << mock.error().toStdString();
    QProcessEnvironment environment = CliEnvironment::claude(CliFolders::ofRunningTest(), **mock);
    environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    const ScopedEnvironment scoped(environment);
    // The `claude` the search finds first counts its starts, then is the real one.
    const QString starts = TestEnvironment::scratchHome() + u"/claude-starts"_s;
    const QString wrapper = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.local/bin/claude"_s,
        "#!/bin/sh\necho started >> '" + starts.toUtf8() + "'\nexec '" + claude->toUtf8() + "' \"$@\"\n");
    QFile::setPermissions(wrapper, QFile::permissions(wrapper) | QFileDevice::ExeOwner);
    const auto startCount = [&] {
        QFile file(starts);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    const ClaudeCLIService::LocationContext location{ TestEnvironment::scratchHome(), environment };

    const QString id = writeGeneratedHistory(1, 1, ports.clock->now().addSecs(-60)).first();
    auto window = openTitling(ProductionPorts::threadTitles([location] { return location; }));
    const QDateTime start = ports.clock->now();
    reload(*window);

    const TitleState &titles = window->titleState();
    const auto attemptEnds = [&] {
        return waitUntil(
            [&] {
                settleBackgroundWork();
                return !titles.threadTitleGenerationTask;
            },
            std::chrono::minutes(1));
    };
    for (const int retryAt : { 2, 7, 22, 52 }) {
        ASSERT_TRUE(attemptEnds());
        ASSERT_EQ(titles.threadTitleGenerationRetryAfterByID.value(id), start.addSecs(retryAt));
        ports.clock->advance(std::chrono::milliseconds(ports.clock->now().msecsTo(start.addSecs(retryAt))));
    }
    ASSERT_TRUE(attemptEnds());
    EXPECT_TRUE(titles.threadTitleGenerationFailedIDs.contains(id));
    EXPECT_FALSE(titles.threadTitleGenerationRetryAfterByID.contains(id));
    EXPECT_FALSE(titles.threadTitleGenerationRetryTask);

    ports.clock->advance(std::chrono::minutes(5));
    settle();
    EXPECT_EQ(startCount(), 5);
    EXPECT_FALSE(window->entry(id).generatedTitle);
}

// Which threads a pass takes, and which command each is asked of.
TEST_F(ThreadTitles, PassesPickUntitledRecentThreadsAndRouteByModel)
{
    const QStringList ids = writeGeneratedHistory(7, 1, ports.clock->now().addSecs(-60));
    auto window = openTitling(scripted);
    ThreadMetadata &metadata = window->features.metadata;
    ThreadTitleController &titler = window->titles;
    const TitleState &titles = window->titleState();
    // Titled, custom-titled, given up, waiting: never asked.
    metadata.setGeneratedTitle(ids[0], u"Had One"_s);
    metadata.setCustomTitle(ids[1], u"Mine"_s);
    for (int failure = 0; failure < ThreadTitleController::failuresBeforeGivingUp; ++failure)
        titler.recordTitleGenerationFailure(ids[2]);
    ASSERT_TRUE(titles.threadTitleGenerationFailedIDs.contains(ids[2]));
    titler.recordTitleGenerationFailure(ids[3]); // waits for a retry the clock never reaches here
    ASSERT_TRUE(titles.threadTitleGenerationRetryAfterByID.contains(ids[3]));
    // A starting model that is still offered wins, whatever its provider; a model labelled on the
    // thread's first message picks the offered model of that label; a Kimi K3 Modal model gives no
    // title and counts a failure.
    const ClaudeModelOption gpt{ .id = u"gpt-5.5"_s, .label = u"GPT-5.5"_s, .cliArgument = u"gpt-5.5"_s };
    window->features.session.setCodexConnection(true, u"Connected"_s);
    window->features.session.setKimiModalConnected(true);
    window->features.settings.setCodexModels({ gpt });
    window->features.settings.setClaudeModels(claudeModelCatalog());
    metadata.recordThreadTitleModelID(gpt.id, ids[4]);
    const ClaudeModelOption &labelled = claudeModelCatalog().last();
    ThreadMetadataEntry labelledEntry;
    labelledEntry.messagePresentationFallbacks = QList{
        ChatMessagePresentationFallbackMetadata{
            .text = u"later"_s, .timestamp = std::nullopt, .modelLabel = u"Other"_s },
        ChatMessagePresentationFallbackMetadata{
            .text = u"first"_s, .timestamp = ports.clock->now().addDays(-1), .modelLabel = labelled.label },
    };
    metadata.updateEntries({ { ids[5], labelledEntry } });
    metadata.recordThreadTitleModelID(kimiModalModelCatalog().first().id, ids[6]);

    reloadAndTitle(*window);
    QHash<QString, ScriptedTitles::Call> byModel;
    for (const ScriptedTitles::Call &call : scripted->calls())
        byModel.insert(call.model, call);
    ASSERT_EQ(scripted->calls().size(), 2) << "only the untitled, unwaiting threads with a model reach a command";
    EXPECT_EQ(byModel.value(gpt.cliArgument).cli, u"codex"_s);
    EXPECT_EQ(byModel.value(labelled.cliArgument).cli, u"claude"_s);
    EXPECT_EQ(titles.threadTitleGenerationFailureCountByID.value(ids[6]), 1);
    EXPECT_EQ(window->entry(ids[4]).generatedTitle, u"Scripted Title"_s);
    EXPECT_EQ(window->entry(ids[1]).generatedTitle, std::nullopt);

    // A Codex thread without a Codex model to ask is skipped without counting a failure.
    ClaudeThreadSummary codexThread = listedThreads(*window).first();
    codexThread.provider = AIProvider::Codex;
    metadata.updateEntries({ { codexThread.id, ThreadMetadataEntry{} } });
    window->features.session.setCodexConnection(false, u"Not logged in"_s);
    window->features.settings.refreshAvailableModels();
    EXPECT_FALSE(window->titles.titleGenerationModel(codexThread));
}

// A success clears earlier failures; the selected thread shows its new title at once, or its custom
// title when the user gave one meanwhile.
TEST_F(ThreadTitles, ATitleReachesTheSelectionAndASuccessResetsTheFailures)
{
    const QStringList ids = writeGeneratedHistory(2, 1, ports.clock->now().addSecs(-60));
    auto window = openTitling(scripted);
    window->features.settings.setAutomaticThreadTitlesEnabled(false);
    reload(*window);
    ThreadTitleController &titles = window->titles;
    const TitleState &state = window->titleState();
    const ConversationState &conversation = window->features.conversation.state();

    for (int i = 0; i < 3; ++i)
        titles.recordTitleGenerationFailure(ids[0]);
    titles.applyGeneratedTitle(u"  Fixed Title \n"_s, ids[0]);
    EXPECT_FALSE(state.threadTitleGenerationFailureCountByID.contains(ids[0]));
    titles.recordTitleGenerationFailure(ids[0]);
    EXPECT_EQ(state.threadTitleGenerationRetryAfterByID.value(ids[0]), ports.clock->now().addSecs(2));

    // The selection is checked before it is read: a thread missing from the list leaves none.
    ASSERT_TRUE(window->features.threads.threadSummaryForID(ids[1])) << "listed: " << listedThreads(*window).size();
    window->features.threads.selectThread(ids[1]);
    titles.applyGeneratedTitle(u"Generated"_s, ids[1]);
    ASSERT_TRUE(conversation.selectedThread.get());
    EXPECT_EQ(conversation.selectedThread.get()->title, u"Generated"_s);
    window->features.metadata.setCustomTitle(ids[1], u"Custom"_s);
    titles.applyGeneratedTitle(u"Newer"_s, ids[1]);
    ASSERT_TRUE(conversation.selectedThread.get());
    EXPECT_EQ(conversation.selectedThread.get()->title, u"Custom"_s);
    EXPECT_EQ(window->entry(ids[1]).generatedTitle, u"Newer"_s);
}

// A retry that falls due during a pass waits in steps of a second and then starts a pass; with
// automatic titles off nothing is asked at all.
TEST_F(ThreadTitles, RetriesWaitForARunningPassAndTheSwitchStopsEverything)
{
    const QStringList ids = writeGeneratedHistory(2, 1, ports.clock->now().addSecs(-60));
    scripted->gate = std::make_shared<QSemaphore>();
    auto window = openTitling(scripted);
    const TitleState &state = window->titleState();
    window->features.settings.setAutomaticThreadTitlesEnabled(false);
    reload(*window);
    EXPECT_TRUE(scripted->calls().isEmpty());
    EXPECT_FALSE(UserDefaults::boolValue(Preferences::automaticThreadTitles.key, true));

    window->titles.recordTitleGenerationFailure(ids[1]); // its retry falls due after 2 s
    window->features.settings.setAutomaticThreadTitlesEnabled(true); // starts a pass over ids[0]
    ASSERT_TRUE(waitUntil([&] { return scripted->calls().size() == 1; }));
    window->titles.scheduleTitleGenerationRetry();
    ports.clock->advance(std::chrono::milliseconds(2500));
    EXPECT_EQ(scripted->calls().size(), 1) << "the retry waits while the pass runs";
    EXPECT_TRUE(state.threadTitleGenerationRetryTask);

    scripted->gate->release(10);
    ASSERT_TRUE(waitUntil([&] {
        settleBackgroundWork();
        return !state.threadTitleGenerationTask;
    }));
    ports.clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] {
        settleBackgroundWork();
        return scripted->calls().size() == 2 && !state.threadTitleGenerationTask;
    }));
}

// Three windows titling at once run one title command at a time.
TEST_F(ThreadTitles, OneTitleCommandRunsAtATimeInTheProcess)
{
    writeGeneratedHistory(2, 1, ports.clock->now().addSecs(-60));
    scripted->gate = std::make_shared<QSemaphore>();
    std::vector<std::unique_ptr<TitlingFeatures>> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(openTitling(scripted));
        windows.back()->features.settings.setAutomaticThreadTitlesEnabled(false);
        reload(*windows.back());
    }
    for (auto &window : windows)
        window->features.settings.setAutomaticThreadTitlesEnabled(true);
    // Every window's pass is under way and waits for the one command that runs.
    ASSERT_TRUE(waitUntil([&] {
        return scripted->running == 1 && std::ranges::all_of(windows, [](const auto &window) {
            return bool(window->titleState().threadTitleGenerationTask);
        });
    }));
    EXPECT_EQ(scripted->running, 1);
    scripted->gate->release(100);
    for (auto &window : windows) {
        ASSERT_TRUE(waitUntil([&] {
            settleBackgroundWork();
            return !window->titleState().threadTitleGenerationTask;
        }));
    }
    EXPECT_EQ(scripted->mostRunning, 1);
    EXPECT_EQ(scripted->calls().size(), 6);
}

// A launch starts at most 36 title commands over all its windows: three passes of 12, newest
// first; the rest wait for a later launch.
TEST_F(ThreadTitles, ALaunchStartsAtMostThirtySixTitleCommands)
{
    const QStringList ids = writeGeneratedHistory(40, 4, ports.clock->now().addSecs(-60));
    auto window = openTitling(scripted);
    // How the titles split over the passes depends on when a pass's last answer lands; what the
    // launch titled in all does not.
    reloadAndTitle(*window);
    EXPECT_EQ(titledCount(*window), 36);
    EXPECT_EQ(scripted->calls().size(), ThreadTitleController::titleCommandsPerLaunch);
    for (const QString &oldest : ids.mid(36))
        EXPECT_FALSE(window->entry(oldest).generatedTitle);

    auto other = openTitling(scripted);
    EXPECT_TRUE(reloadAndTitle(*other).isEmpty());
    EXPECT_EQ(scripted->calls().size(), ThreadTitleController::titleCommandsPerLaunch);
}
