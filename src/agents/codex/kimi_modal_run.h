#pragma once

#include "agents/cli/agent_cli_error.h"
#include "agents/codex/app_server_runner.h"
#include "agents/codex/codex_stream_delivery.h"
#include "runs/hosted_route.h"

#include <QString>
#include <QUuid>

#include <expected>
#include <memory>
#include <optional>

class KimiModalResponsesBridge;

namespace CodexCLIService {

// The hosted Kimi K3 Modal side of one Codex run: a loopback Responses bridge with the run's stored
// credentials, started and registered under the run id for as long as this object lives (released
// and stopped when it goes, whatever the run's outcome), and what the app-server run needs of it.
//
// A run on the hosted route does, around runWithAppServer():
//     auto hosted = KimiModalRun::start(runID, inputs.kimiModalConfiguration);   // fails the run
//     (*hosted)->prepare(request);
//     forward = (*hosted)->redacting(forward);
//     ... concludeAppServerRun(result, state, forward, hosted->get());
class KimiModalRun
{
public:
    // Creates and starts the bridge and registers it. Without credentials: the sign-in failure
    // that asks for them; a bridge that does not start: its error.
    static std::expected<std::unique_ptr<KimiModalRun>, AgentCLIError> start(
        const QUuid &runID, const std::optional<HostedRoute::KimiModalProviderConfiguration> &credentials);
    ~KimiModalRun();
    KimiModalRun(const KimiModalRun &) = delete;
    KimiModalRun &operator=(const KimiModalRun &) = delete;

    // The model provider Codex is given: the bridge's address and bearer token.
    const AppServerProviderConfiguration &provider() const { return m_provider; }
    // Points the request at the bridge, and sets the turn's effort by the reasoning switch ("high"
    // or "none", whatever the thread's own effort is).
    void prepare(AppServerRunRequest &request) const;
    // The error of a turn that did not complete: the sign-in failure when the hosted endpoint
    // refused the stored credentials (which raises the credentials sheet), else the failure text.
    AgentCLIError failure(const QString &failureText) const;

    // Codex names the address it failed to reach in its errors: the text without the bridge's
    // route token, and a forwarder that leaves it out of failure and standard-error texts.
    QString redacted(const QString &text) const;
    StreamingEventHandler redacting(StreamingEventHandler forward) const;

private:
    KimiModalRun(
        const QUuid &runID, std::shared_ptr<KimiModalResponsesBridge> bridge, AppServerProviderConfiguration provider);

    QUuid m_runID;
    std::shared_ptr<KimiModalResponsesBridge> m_bridge;
    AppServerProviderConfiguration m_provider;
};

// The sentence of a hosted run whose credentials are not stored.
QString missingKimiModalCredentialsMessage();

} // namespace CodexCLIService
