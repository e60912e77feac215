#include "agents/codex/kimi_modal_run.h"

#include "agents/codex/detail/codex_logging.h"
#include "agents/codex/kimi_modal_responses_bridge.h"

using namespace Qt::StringLiterals;

namespace CodexCLIService {

QString missingKimiModalCredentialsMessage()
{
    return u"Use the gear beside Kimi K3 Modal to add both Modal credentials."_s;
}

std::expected<std::unique_ptr<KimiModalRun>, AgentCLIError> KimiModalRun::start(
    const QUuid &runID, const std::optional<HostedRoute::KimiModalProviderConfiguration> &credentials)
{
    if (!credentials)
        return std::unexpected(AgentCLIError::notLoggedIn(AgentCLI::Codex, missingKimiModalCredentialsMessage()));
    auto bridge = std::make_shared<KimiModalResponsesBridge>(KimiModalResponsesBridge::Configuration{
        credentials->tokenID, credentials->tokenSecret, credentials->reasoningEnabled });
    const std::expected<QString, KimiModalResponsesBridge::BridgeError> baseURL = bridge->start();
    if (!baseURL) {
        qCWarning(lcCodexCLI) << "the Kimi K3 Modal bridge did not start:" << baseURL.error().detail;
        return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Codex, userMessage(baseURL.error())));
    }
    registerModalBridge(runID, bridge);
    AppServerProviderConfiguration provider{ u"kimi_modal"_s, u"Kimi K3 Modal"_s, *baseURL,
        bridge->authorizationToken(), credentials->reasoningEnabled };
    return std::unique_ptr<KimiModalRun>(new KimiModalRun(runID, std::move(bridge), std::move(provider)));
}

KimiModalRun::KimiModalRun(
    const QUuid &runID, std::shared_ptr<KimiModalResponsesBridge> bridge, AppServerProviderConfiguration provider)
    : m_runID(runID)
    , m_bridge(std::move(bridge))
    , m_provider(std::move(provider))
{ }

KimiModalRun::~KimiModalRun()
{
    releaseModalBridge(m_runID, m_bridge);
}

void KimiModalRun::prepare(AppServerRunRequest &request) const
{
    request.provider = m_provider;
    request.turn.effort = m_provider.reasoningEnabled ? u"high"_s : u"none"_s;
}

AgentCLIError KimiModalRun::failure(const QString &failureText) const
{
    const QString text = redacted(failureText);
    if (m_bridge->upstreamRejectedCredentials()
        || text.contains("rejected the saved Modal credentials"_L1, Qt::CaseInsensitive))
        return AgentCLIError::notLoggedIn(AgentCLI::Codex, text);
    return AgentCLIError::commandFailed(AgentCLI::Codex, text);
}

QString KimiModalRun::redacted(const QString &text) const
{
    return QString(text).replace(m_bridge->routeToken(), "<route>"_L1);
}

StreamingEventHandler KimiModalRun::redacting(StreamingEventHandler forward) const
{
    return [forward = std::move(forward), bridge = m_bridge](const StreamingEvent &event) {
        const QString &token = bridge->routeToken();
        if (const auto *failed = event.as<StreamingEvent::Failed>(); failed && failed->reason.contains(token))
            return forward(
                StreamingEvent{ StreamingEvent::Failed{ QString(failed->reason).replace(token, "<route>"_L1) } });
        if (const auto *line = event.as<StreamingEvent::StderrLine>(); line && line->line.contains(token))
            return forward(
                StreamingEvent{ StreamingEvent::StderrLine{ QString(line->line).replace(token, "<route>"_L1) } });
        forward(event);
    };
}

} // namespace CodexCLIService
