#pragma once

// The services of a window's features wired for tests: virtual time, the real thread-metadata
// file and permission-bridge folders in the test's scratch home, and ports of the test's own where
// a real one would depend on this machine (the keychain, Codex) or where the test must count calls.

#include "agents/claude/claude_cli_location.h"
#include "test_environment.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/services/production_ports.h"
#include "viewmodel/services/run_task.h"
#include "viewmodel/services/services.h"
#include "virtual_clock.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

// A `claude` that answers from a table, without a process.
class ScriptedClaude final : public ClaudeCLIPort
{
public:
    ClaudeCLIService::AuthCheckResult authResult = ClaudeAuth::Authenticated{};
    ClaudeCLIService::ModelDiscoveryResult discovery{ claudeModelCatalog(), std::nullopt };
    std::optional<ClaudeEffort> effort;
    std::atomic_int authChecks = 0;
    std::atomic_int discoveries = 0;
    std::atomic_int runProbePreparations = 0;

    ClaudeCLIService::AuthCheckResult checkAuthentication() override
    {
        ++authChecks;
        return authResult;
    }
    ClaudeCLIService::ModelDiscoveryResult discoverModels() override
    {
        ++discoveries;
        return discovery;
    }
    std::optional<ClaudeEffort> defaultEffort() override { return effort; }
    void prepareRunProbes() override { ++runProbePreparations; }
    std::expected<void, QString> openLoginInTerminal(const std::optional<QString> &) override
    {
        return std::unexpected(QStringLiteral("No terminal in tests."));
    }
    // Signing out succeeds and leaves the CLI signed out.
    std::atomic_int logouts = 0;
    std::expected<void, QString> logout() override
    {
        ++logouts;
        authResult = ClaudeAuth::Unauthenticated{ QStringLiteral("Run claude auth login.") };
        return {};
    }
};

class CountingCodex final : public CodexCLIPort
{
public:
    CodexConnection::Status status = CodexConnection::BinaryMissing{};
    QList<ClaudeModelOption> models;
    std::atomic_int statusChecks = 0;

    CodexConnection::Status loginStatus() override
    {
        ++statusChecks;
        return status;
    }
    QList<ClaudeModelOption> loadCachedModels() override { return models; }
    // What the rate-limit reads give; set before a refresh starts.
    std::optional<CodexRateLimitUsage> rateLimits;
    std::atomic_int rateLimitReads = 0;
    std::optional<CodexRateLimitUsage> fetchRateLimits() override
    {
        ++rateLimitReads;
        return rateLimits;
    }

    struct Answer {
        QUuid runID;
        AgentApprovalRequest::RequestID approvalID;
        AgentApprovalChoice choice;
        bool operator==(const Answer &) const = default;
    };
    QList<Answer> answers; // GUI thread only
    // Where the answers go on to, when they must reach a real codex run; set before the window starts.
    std::shared_ptr<CodexCLIPort> answersGoTo;
    void respondToApproval(
        const QUuid &runID, const AgentApprovalRequest::RequestID &approvalID, AgentApprovalChoice choice) override
    {
        answers.append({ runID, approvalID, choice });
        if (answersGoTo)
            answersGoTo->respondToApproval(runID, approvalID, choice);
    }
};

class StoredCredentials : public CredentialPort
{
public:
    std::atomic_bool kimiKey = false;
    std::atomic_bool kimiModal = false;
    bool hasKimiAPIKey() override { return kimiKey; }
    // Saving a blank key fails as the store's check does; any other key is kept.
    // A keychain that refuses the key, when set.
    std::optional<Keychain::KeychainError> kimiKeySaveFailure;
    std::expected<void, KimiCredentialStore::KimiCredentialError> saveKimiAPIKey(const QString &key) override
    {
        if (kimiKeySaveFailure)
            return std::unexpected(KimiCredentialStore::KimiCredentialError{
                KimiCredentialStore::KimiCredentialError::Kind::Keychain, *kimiKeySaveFailure });
        if (key.trimmed().isEmpty())
            return std::unexpected(
                KimiCredentialStore::KimiCredentialError{ KimiCredentialStore::KimiCredentialError::Kind::EmptyKey });
        kimiKey = true;
        return {};
    }
    bool hasKimiModalCredentials() override { return kimiModal; }
    // Saving stores the pair unless `saveFailure` is set; the checks of empty values are the
    // store's own and stay out of this fake.
    std::optional<KimiModalCredentialStore::KimiModalCredentialError> saveFailure;
    std::expected<void, KimiModalCredentialStore::KimiModalCredentialError> saveKimiModalCredentials(
        const QString &, const QString &) override
    {
        if (saveFailure)
            return std::unexpected(*saveFailure);
        kimiModal = true;
        return {};
    }
    void deleteKimiModalCredentials() override { kimiModal = false; }
    void deleteKimiAPIKey() override { kimiKey = false; }
};

// The real bridge folders and notification receiver, counting how often listening started.
class CountingBridge final : public PermissionBridgePort
{
public:
    std::shared_ptr<PermissionBridgePort> real = ProductionPorts::permissionBridge();
    std::atomic_int observers = 0;
    std::atomic_int loads = 0;

    QString rootFolder() override { return real->rootFolder(); }
    void ensureDirectories() override { real->ensureDirectories(); }
    void removeStaleFiles(std::chrono::seconds age) override { real->removeStaleFiles(age); }
    QList<NativePermissionBridgeRequest> loadPendingRequests() override
    {
        ++loads;
        return real->loadPendingRequests();
    }
    void writeResponse(const QString &requestID, const QString &bridgeSessionID,
        NativePermissionBridgeDecisionBehavior behavior) override
    {
        real->writeResponse(requestID, bridgeSessionID, behavior);
    }
    void removeSession(const QString &bridgeSessionID) override { real->removeSession(bridgeSessionID); }
    std::unique_ptr<QObject> observeChanges(std::function<void()> onChange) override
    {
        ++observers;
        return real->observeChanges(std::move(onChange));
    }
};

// A door a worker thread waits at until the test opens it.
class Gate
{
public:
    void wait()
    {
        QMutexLocker lock(&m_mutex);
        while (!m_open)
            m_opened.wait(&m_mutex);
    }
    void open()
    {
        QMutexLocker lock(&m_mutex);
        m_open = true;
        m_opened.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_opened;
    bool m_open = false;
};

// The real transcript storage, counting what it is asked and, where a test sets a gate, holding a
// scan or one thread's reads until the test opens it.
class CountingTranscripts final : public TranscriptStoragePort
{
public:
    std::shared_ptr<TranscriptStoragePort> real = ProductionPorts::transcriptStorage();
    std::shared_ptr<Gate> scanGate; // holds loadThreadSummaries
    // Each scan also reports its whole list as an interim one before it returns.
    std::atomic_bool reportListAsProgress = false;
    QHash<QString, std::shared_ptr<Gate>> messageGates; // by thread id; set before the reads start
    std::atomic_int cachedListings = 0;
    std::atomic_int scans = 0;

    QList<ClaudeThreadFolder> loadCachedThreadSummaries(const std::optional<QDateTime> &since) override
    {
        ++cachedListings;
        return real->loadCachedThreadSummaries(since);
    }
    QList<ClaudeThreadFolder> loadThreadSummaries(
        const std::optional<QDateTime> &since, const ClaudeStorageService::ThreadListProgress &onProgress) override
    {
        ++scans;
        if (scanGate)
            scanGate->wait();
        QList<ClaudeThreadFolder> list = real->loadThreadSummaries(since, onProgress);
        if (reportListAsProgress && onProgress)
            onProgress(list);
        return list;
    }
    ThreadMessagesLoadResult loadThreadMessages(
        const ClaudeThreadSummary &thread, const ClaudeStorageService::ThreadMessageLoadOptions &options) override
    {
        std::shared_ptr<Gate> gate;
        {
            QMutexLocker lock(&m_mutex);
            ++m_reads[thread.id];
            gate = messageGates.value(thread.id);
        }
        if (gate)
            gate->wait();
        return real->loadThreadMessages(thread, options);
    }
    std::optional<TranscriptFileSignature> transcriptSignature(const QString &path) override
    {
        return real->transcriptSignature(path);
    }

    int reads(const QString &threadID)
    {
        QMutexLocker lock(&m_mutex);
        return m_reads.value(threadID);
    }
    int totalReads()
    {
        QMutexLocker lock(&m_mutex);
        int total = 0;
        for (const int count : std::as_const(m_reads))
            total += count;
        return total;
    }

private:
    QMutex m_mutex;
    QHash<QString, int> m_reads;
};

struct TestPorts {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<ClaudeCLIPort> claude = std::make_shared<ScriptedClaude>();
    std::shared_ptr<CountingCodex> codex = std::make_shared<CountingCodex>();
    std::shared_ptr<StoredCredentials> credentials = std::make_shared<StoredCredentials>();
    std::shared_ptr<CountingBridge> bridge = std::make_shared<CountingBridge>();
    // Runs go nowhere unless a test gives them a route (the real claude against the mock).
    std::shared_ptr<AgentRunRoute> claudeRoute;
    std::shared_ptr<AgentRunRoute> codexRoute;
    ChatCompletionNotificationCenter *completionNotifications = nullptr;
    std::shared_ptr<CountingTranscripts> transcripts = std::make_shared<CountingTranscripts>();
    // No account is switched unless a test gives the window an account store.
    std::function<ProviderAccountStore *()> accountStore;

    ScriptedClaude &scriptedClaude() { return static_cast<ScriptedClaude &>(*claude); }

    Services services() const
    {
        return Services{ .clock = clock.get(),
            .claude = claude,
            .codex = codex,
            .credentials = credentials,
            .permissionBridge = bridge,
            .threadMetadataFile = ProductionPorts::threadMetadataFile(),
            .transcripts = transcripts,
            .agentRunStore = nullptr,
            .threadTitles = nullptr,
            .completionNotifications = completionNotifications,
            .claudeRoute = claudeRoute,
            .codexRoute = codexRoute,
            .accountStore = accountStore };
    }
};

// Lets every background job of the window finish and its result come back.
// A job posts its result before it counts as ended, so a job that started and ended while the
// last results were delivered has its own result still posted: go round again while jobs were
// started (a few rounds at most, for a timer that starts jobs all the time).
inline void settleBackgroundWork()
{
    int rounds = 0;
    quint64 started = 0;
    do {
        started = BackgroundJob::started();
        BackgroundJob::waitForAll();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    } while (BackgroundJob::running() > 0 || (BackgroundJob::started() != started && ++rounds < 20));
}
