#pragma once

#include "agents/claude/claude_auth.h"
#include "agents/claude/claude_model_probe.h"
#include "agents/claude/permission_bridge.h"
#include "model/agent_approval_request.h"
#include "model/claude_effort.h"
#include "model/claude_model_option.h"
#include "model/codex_rate_limit_usage.h"
#include "model/thread_metadata.h"
#include "platform/kimi_credential_store.h"
#include "storage/thread_listing.h"
#include "storage/thread_message_load_options.h"
#include "storage/thread_messages_load_result.h"
#include "viewmodel/services/clipboard.h"
#include "viewmodel/services/transcript_file_signature.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AgentRunRoute;
class AgentRunStore;
class ChatCompletionNotificationCenter;
class Clock;
class ProviderAccountStore;

// What the view model reaches outside the process, or outside the GUI thread's control: the agent
// CLIs, the keychain, files other processes share, the clock. Production wires the real services
// (Services::production()); tests wire the real ones too wherever they can run in a test, and
// their own where time or the outside world is involved.
//
// The blocking calls (CLI checks, keychain reads) are made on worker threads: every port must be
// safe to call from any thread. The window's controllers never call them on the GUI thread.

// The `claude` CLI as far as sign-in and model choice need it.
class ClaudeCLIPort
{
public:
    virtual ~ClaudeCLIPort() = default;
    // Signed in, signed out or not installed; blocks while `claude auth status` runs.
    virtual ClaudeCLIService::AuthCheckResult checkAuthentication() = 0;
    // The catalogue models the CLI accepts; blocks while the probes run.
    virtual ClaudeCLIService::ModelDiscoveryResult discoverModels() = 0;
    // The effort configured for the CLI itself, read from its active configuration folder.
    virtual std::optional<ClaudeEffort> defaultEffort() = 0;
    // Opens `claude auth login` in the user's terminal; the error is a sentence for the user.
    virtual std::expected<void, QString> openLoginInTerminal(const std::optional<QString> &configurationDirectory) = 0;
    // Signs the CLI out (`claude auth logout`); blocks while it runs. The error is a sentence for
    // the user; a port that cannot sign out says so.
    virtual std::expected<void, QString> logout()
    {
        return std::unexpected(QStringLiteral("Signing out of Claude is not available."));
    }
    // Asks the CLI what a run's first start needs to know of it (its options, its prompt tool)
    // and keeps the answers, so the first send does not wait for them; blocks while it asks.
    virtual void prepareRunProbes() { }
};

// What a check of the Codex CLI found.
namespace CodexConnection {
struct SignedOut {
    QString binaryPath;
    QString message;
    bool operator==(const SignedOut &) const = default;
};
struct Connected {
    QString binaryPath;
    QString authDescription; // "Connected with ChatGPT", ...
    bool operator==(const Connected &) const = default;
};
struct BinaryMissing {
    bool operator==(const BinaryMissing &) const = default;
};
using Status = std::variant<SignedOut, Connected, BinaryMissing>;

// The one-line Codex status of the settings screen.
QString detailText(const Status &status);
} // namespace CodexConnection

// The `codex` CLI as far as the connection check needs it.
class CodexCLIPort
{
public:
    virtual ~CodexCLIPort() = default;
    // Blocks while `codex login status` runs.
    virtual CodexConnection::Status loginStatus() = 0;
    // The model list the CLI keeps; empty when it has none.
    virtual QList<ClaudeModelOption> loadCachedModels() = 0;
    // Blocks while a short-lived app server is asked for the plan's rate limits; none when it
    // cannot tell.
    virtual std::optional<CodexRateLimitUsage> fetchRateLimits() { return std::nullopt; }
    // Opens `codex login` in the user's terminal (with CODEX_HOME at the folder when given); the
    // error is a sentence for the user.
    virtual std::expected<void, QString> openLoginInTerminal(const std::optional<QString> &codexHome)
    {
        (void)codexHome;
        return std::unexpected(QStringLiteral("Failed to open a terminal for Codex login."));
    }
    // Answers a pending approval of a run; nothing when the run or the approval is gone. Returns
    // at once.
    virtual void respondToApproval(
        const QUuid &runID, const AgentApprovalRequest::RequestID &approvalID, AgentApprovalChoice choice)
        = 0;
};

// The hosted routes' secrets. Only whether they exist is of interest here; the values never leave
// the port except into a child's environment elsewhere.
class CredentialPort
{
public:
    virtual ~CredentialPort() = default;
    virtual bool hasKimiAPIKey() = 0;
    // Stores the Kimi Code key, trimmed (KimiCredentialStore::saveAPIKey).
    virtual std::expected<void, KimiCredentialStore::KimiCredentialError> saveKimiAPIKey(const QString &key) = 0;
    // Both Kimi K3 Modal items; the secret is only looked at when the id exists.
    virtual bool hasKimiModalCredentials() = 0;
    // Stores the Kimi K3 Modal pair (KimiModalCredentialStore::save); removes both items.
    virtual std::expected<void, KimiModalCredentialStore::KimiModalCredentialError> saveKimiModalCredentials(
        const QString &tokenID, const QString &tokenSecret)
        = 0;
    virtual void deleteKimiModalCredentials() = 0;
    // Removes the Kimi Code key; a missing item and a failure are not reported.
    virtual void deleteKimiAPIKey() = 0;
};

// The permission bridge's exchange folders and its change notification.
class PermissionBridgePort
{
public:
    virtual ~PermissionBridgePort() = default;
    virtual QString rootFolder() = 0;
    // Makes sure the requests, responses and configs folders exist; errors are ignored.
    virtual void ensureDirectories() = 0;
    // Removes entries of the three folders last modified longer than `age` ago.
    virtual void removeStaleFiles(std::chrono::seconds age) = 0;
    // The pending requests of every session, oldest first; blocks on the disk.
    virtual QList<NativePermissionBridgeRequest> loadPendingRequests() = 0;
    // Writes the decision for a request (and announces it); blocks on the disk; errors are dropped.
    virtual void writeResponse(
        const QString &requestID, const QString &bridgeSessionID, NativePermissionBridgeDecisionBehavior behavior)
        = 0;
    // Removes a finished session's request and decision files and its configuration; blocks.
    virtual void removeSession(const QString &bridgeSessionID) = 0;
    // Starts listening for the bridge's change notification; `onChange` runs on the GUI thread for
    // each one. Listening lasts as long as the returned object lives.
    virtual std::unique_ptr<QObject> observeChanges(std::function<void()> onChange) = 0;
};

// thread-metadata.json.
class ThreadMetadataFilePort
{
public:
    virtual ~ThreadMetadataFilePort() = default;
    // The stored metadata; a file that cannot be read is set aside and gives an empty store.
    virtual ThreadMetadataStore load() = 0;
    // Writes the whole store in the background (the latest save wins); returns at once.
    virtual void save(const ThreadMetadataStore &store) = 0;
    // The file the store is kept in: windows whose ports name the same file share one store in
    // memory. Empty: the port's store is nobody else's.
    virtual QString fileKey() const { return {}; }
};

// The agents' session transcripts: the thread list (from the summary cache alone, or from a scan
// that reports partial lists as it goes) and one thread's messages. Every call blocks on the
// disk: call them on worker threads only.
class TranscriptStoragePort
{
public:
    virtual ~TranscriptStoragePort() = default;
    // The listing from the thread-summary cache without opening a transcript; empty without one.
    virtual QList<ClaudeThreadFolder> loadCachedThreadSummaries(const std::optional<QDateTime> &modifiedSince) = 0;
    // A scan of both agents' transcript folders; onProgress gets partial lists on the calling
    // thread.
    virtual QList<ClaudeThreadFolder> loadThreadSummaries(
        const std::optional<QDateTime> &modifiedSince, const ClaudeStorageService::ThreadListProgress &onProgress)
        = 0;
    virtual ThreadMessagesLoadResult loadThreadMessages(
        const ClaudeThreadSummary &thread, const ClaudeStorageService::ThreadMessageLoadOptions &options)
        = 0;
    // The transcript's size and modification time; none when they cannot be read.
    virtual std::optional<TranscriptFileSignature> transcriptSignature(const QString &path) = 0;
};

// The agents' one-shot title commands. Each blocks while its child runs: call them on worker
// threads only.
class ThreadTitlePort
{
public:
    virtual ~ThreadTitlePort() = default;
    // A title from `claude` for the chat `message` opens, asking the CLI's model argument `model`,
    // in the project folder, with the environment overrides on top of the child's environment;
    // none when the command fails or its answer makes no title.
    virtual std::optional<QString> claudeThreadTitle(const QString &message, const QString &model,
        const QString &projectPath, const QHash<QString, QString> &environmentOverrides)
        = 0;
    // The same from `codex exec`.
    virtual std::optional<QString> codexThreadTitle(
        const QString &message, const QString &model, const QString &projectPath)
        = 0;
};

struct Services {
    Clock *clock = nullptr;
    std::shared_ptr<ClaudeCLIPort> claude;
    std::shared_ptr<CodexCLIPort> codex;
    std::shared_ptr<CredentialPort> credentials;
    std::shared_ptr<PermissionBridgePort> permissionBridge;
    std::shared_ptr<ThreadMetadataFilePort> threadMetadataFile;
    std::shared_ptr<TranscriptStoragePort> transcripts;
    std::shared_ptr<AgentRunStore> agentRunStore; // one per window
    // Absent: no titles are generated.
    std::shared_ptr<ThreadTitlePort> threadTitles;
    ChatCompletionNotificationCenter *completionNotifications = nullptr;
    // The routes that run a message: the `claude` CLI, and the Codex app server (unset until the
    // Codex runner provides it; a Codex or Kimi K3 Modal send then fails with a sentence saying so).
    std::shared_ptr<AgentRunRoute> claudeRoute;
    std::shared_ptr<AgentRunRoute> codexRoute;
    // The process's account store, asked at each use (the application installs it once; a process
    // may have none). Unset or null: a run that stops at a usage limit switches no account.
    std::function<ProviderAccountStore *()> accountStore;
    // The window's clipboard: every copy of the window goes through it (the system's by default).
    std::shared_ptr<Clipboard> clipboard = std::make_shared<Clipboard>();

    // The real services of the application.
    static Services production();
};
