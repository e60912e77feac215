#include "viewmodel/services/services.h"

#include "accounts/process_accounts.h"
#include "agents/claude/claude_config_service.h"
#include "agents/claude/claude_run_options.h"
#include "agents/claude/claude_thread_title.h"
#include "agents/claude/permission_bridge.h"
#include "agents/codex/app_server_runner.h"
#include "agents/codex/codex_auth.h"
#include "agents/codex/codex_rate_limit_probe.h"
#include "agents/codex/codex_thread_title.h"
#include "platform/chat_completion_notification_center.h"
#include "platform/clock.h"
#include "platform/kimi_credential_store.h"
#include "platform/serial_file_writer.h"
#include "storage/agent_run_store.h"
#include "storage/codex_model_cache.h"
#include "storage/thread_metadata_file.h"
#include "viewmodel/services/claude_run_route.h"
#include "viewmodel/services/codex_run_route.h"
#include "viewmodel/services/production_ports.h"

using namespace Qt::StringLiterals;

namespace CodexConnection {

QString detailText(const Status &status)
{
    if (std::holds_alternative<BinaryMissing>(status))
        return CodexCLIService::binaryMissingDetailText();
    if (const auto *signedOut = std::get_if<SignedOut>(&status))
        return CodexCLIService::signedOutDetailText(signedOut->message);
    return std::get<Connected>(status).authDescription + u". GPT models are available in the composer."_s;
}

} // namespace CodexConnection

namespace {

class ProductionClaudeCLI final : public ClaudeCLIPort
{
public:
    explicit ProductionClaudeCLI(std::function<ClaudeCLIService::LocationContext()> context)
        : m_context(std::move(context))
    { }

    ClaudeCLIService::AuthCheckResult checkAuthentication() override
    {
        return ClaudeCLIService::checkClaudeAuthentication(m_context());
    }

    ClaudeCLIService::ModelDiscoveryResult discoverModels() override
    {
        return ClaudeCLIService::discoverModels(m_context());
    }

    std::optional<ClaudeEffort> defaultEffort() override { return ClaudeConfigService::loadDefaultEffort(); }

    void prepareRunProbes() override { ClaudeCLIService::prepareRunProbes(m_context()); }

    std::expected<void, QString> openLoginInTerminal(const std::optional<QString> &configurationDirectory) override
    {
        const auto opened = ClaudeCLIService::openClaudeLoginInTerminal(configurationDirectory, m_context());
        if (!opened)
            return std::unexpected(userMessage(opened.error()));
        return {};
    }

    std::expected<void, QString> logout() override
    {
        const auto done = ClaudeCLIService::logout(m_context());
        if (!done)
            return std::unexpected(userMessage(done.error()));
        return {};
    }

private:
    std::function<ClaudeCLIService::LocationContext()> m_context;
};

// The installed `codex`, found with the context's home folder and environment: its sign-in, the
// models its own cache lists, its plan's rate limits; approvals of its runs are answered through
// the runner.
class ProductionCodexCLI final : public CodexCLIPort
{
public:
    explicit ProductionCodexCLI(std::function<CodexCLIService::LocationContext()> context)
        : m_context(std::move(context))
    { }

    CodexConnection::Status loginStatus() override
    {
        const CodexCLIService::ConnectionStatus status = CodexCLIService::loginStatus(m_context());
        using S = CodexCLIService::ConnectionStatus;
        if (const auto *connected = std::get_if<S::Connected>(&status.value))
            return CodexConnection::Connected{ connected->binaryPath, connected->authDescription };
        if (const auto *signedOut = std::get_if<S::SignedOut>(&status.value))
            return CodexConnection::SignedOut{ signedOut->binaryPath, signedOut->message };
        return CodexConnection::BinaryMissing{};
    }

    QList<ClaudeModelOption> loadCachedModels() override
    {
        return CodexCLIService::loadCachedModels(CodexCLIService::codexHomeDirectory(m_context()));
    }

    std::optional<CodexRateLimitUsage> fetchRateLimits() override
    {
        return CodexCLIService::fetchRateLimits(std::nullopt, m_context());
    }

    void respondToApproval(
        const QUuid &runID, const AgentApprovalRequest::RequestID &approvalID, AgentApprovalChoice choice) override
    {
        CodexCLIService::respondToApproval(runID, approvalID, choice);
    }

    std::expected<void, QString> openLoginInTerminal(const std::optional<QString> &codexHome) override
    {
        const auto opened = CodexCLIService::openLoginInTerminal(codexHome, m_context());
        if (!opened)
            return std::unexpected(userMessage(opened.error()));
        return {};
    }

private:
    std::function<CodexCLIService::LocationContext()> m_context;
};

class KeychainCredentials final : public CredentialPort
{
public:
    bool hasKimiAPIKey() override { return KimiCredentialStore::loadAPIKey().has_value(); }
    std::expected<void, KimiCredentialStore::KimiCredentialError> saveKimiAPIKey(const QString &key) override
    {
        return KimiCredentialStore::saveAPIKey(key);
    }
    bool hasKimiModalCredentials() override
    {
        return KimiModalCredentialStore::loadValue(KimiModalCredentialStore::tokenIDAccount).has_value()
            && KimiModalCredentialStore::loadValue(KimiModalCredentialStore::tokenSecretAccount).has_value();
    }
    std::expected<void, KimiModalCredentialStore::KimiModalCredentialError> saveKimiModalCredentials(
        const QString &tokenID, const QString &tokenSecret) override
    {
        return KimiModalCredentialStore::save(tokenID, tokenSecret);
    }
    void deleteKimiModalCredentials() override
    {
        KimiModalCredentialStore::deleteValue(KimiModalCredentialStore::tokenIDAccount);
        KimiModalCredentialStore::deleteValue(KimiModalCredentialStore::tokenSecretAccount);
    }
    void deleteKimiAPIKey() override { KimiCredentialStore::deleteAPIKey(); }
};

class ProductionPermissionBridge final : public PermissionBridgePort
{
public:
    QString rootFolder() override { return PermissionPromptBridge::permissionBridgeRootURL(); }

    void ensureDirectories() override { (void)PermissionPromptBridge::ensurePermissionBridgeDirectories(rootFolder()); }

    void removeStaleFiles(std::chrono::seconds age) override
    {
        PermissionPromptBridge::removeStalePermissionBridgeFiles(rootFolder(), age);
    }

    QList<NativePermissionBridgeRequest> loadPendingRequests() override
    {
        return PermissionPromptBridge::loadPendingPermissionBridgeRequests(rootFolder());
    }

    void writeResponse(const QString &requestID, const QString &bridgeSessionID,
        NativePermissionBridgeDecisionBehavior behavior) override
    {
        (void)PermissionPromptBridge::writePermissionBridgeResponse(requestID, bridgeSessionID, behavior, rootFolder());
    }

    void removeSession(const QString &bridgeSessionID) override
    {
        PermissionPromptBridge::removePermissionBridgeSession(bridgeSessionID, rootFolder());
    }

    std::unique_ptr<QObject> observeChanges(std::function<void()> onChange) override
    {
        auto receiver = std::make_unique<PermissionBridgeChangeReceiver>(rootFolder());
        QObject::connect(receiver.get(), &PermissionBridgeChangeReceiver::requestsDidChange, receiver.get(),
            [onChange = std::move(onChange)](const QString &) { onChange(); });
        return receiver;
    }
};

class ThreadMetadataJsonFile final : public ThreadMetadataFilePort
{
public:
    ThreadMetadataStore load() override { return ThreadMetadataFile::load(ThreadMetadataFile::defaultPath()); }

    void save(const ThreadMetadataStore &store) override { ThreadMetadataFile::saveInBackground(store); }

    QString fileKey() const override { return ThreadMetadataFile::defaultPath(); }
};

class CLIThreadTitles final : public ThreadTitlePort
{
public:
    explicit CLIThreadTitles(std::function<ClaudeCLIService::LocationContext()> context)
        : m_context(std::move(context))
    { }

    std::optional<QString> claudeThreadTitle(const QString &message, const QString &model, const QString &projectPath,
        const QHash<QString, QString> &environmentOverrides) override
    {
        return ClaudeCLIService::generateThreadTitle(message, model, projectPath, environmentOverrides, m_context());
    }

    std::optional<QString> codexThreadTitle(
        const QString &message, const QString &model, const QString &projectPath) override
    {
        return CodexCLIService::generateThreadTitle(message, model, projectPath, m_context());
    }

private:
    std::function<ClaudeCLIService::LocationContext()> m_context;
};

} // namespace

namespace ProductionPorts {

std::shared_ptr<ThreadTitlePort> threadTitles(std::function<ClaudeCLIService::LocationContext()> context)
{
    return std::make_shared<CLIThreadTitles>(std::move(context));
}

std::shared_ptr<ClaudeCLIPort> claudeCLI(std::function<ClaudeCLIService::LocationContext()> context)
{
    return std::make_shared<ProductionClaudeCLI>(std::move(context));
}

std::shared_ptr<CodexCLIPort> codexCLI(std::function<CodexCLIService::LocationContext()> context)
{
    return std::make_shared<ProductionCodexCLI>(std::move(context));
}

std::shared_ptr<CredentialPort> keychainCredentials()
{
    return std::make_shared<KeychainCredentials>();
}

std::shared_ptr<PermissionBridgePort> permissionBridge()
{
    return std::make_shared<ProductionPermissionBridge>();
}

std::shared_ptr<ThreadMetadataFilePort> threadMetadataFile()
{
    return std::make_shared<ThreadMetadataJsonFile>();
}

} // namespace ProductionPorts

Services Services::production()
{
    return Services{
        .clock = &Clock::system(),
        .claude = ProductionPorts::claudeCLI(&ClaudeCLIService::LocationContext::current),
        .codex = ProductionPorts::codexCLI(&CodexCLIService::LocationContext::current),
        .credentials = ProductionPorts::keychainCredentials(),
        .permissionBridge = ProductionPorts::permissionBridge(),
        .threadMetadataFile = ProductionPorts::threadMetadataFile(),
        .transcripts = ProductionPorts::transcriptStorage(),
        .agentRunStore = std::make_shared<AgentRunStore>(),
        .threadTitles = ProductionPorts::threadTitles(&ClaudeCLIService::LocationContext::current),
        .completionNotifications = &ChatCompletionNotificationCenter::shared(),
        .claudeRoute = std::make_shared<ClaudeRunRoute>(&ClaudeCLIService::LocationContext::current),
        .codexRoute = std::make_shared<CodexRunRoute>(&CodexCLIService::LocationContext::current),
        .accountStore = &ProcessAccounts::store,
    };
}
