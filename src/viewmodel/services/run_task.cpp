#include "viewmodel/services/run_task.h"

#include "viewmodel/base/background_job.h"
#include "viewmodel/services/stream_event_buffer.h"

#include <utility>

using namespace Qt::StringLiterals;

QString localizedDescription(const RunError &error)
{
    return std::visit(
        [](const auto &value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, RunLaunchError>)
                return value.message;
            else
                return userMessage(value);
        },
        error);
}

StreamBridge::StreamBridge(std::optional<QUuid> composingContextID, std::shared_ptr<StreamEventBuffer> eventBuffer)
    : m_composingContextID(composingContextID)
    , m_eventBuffer(std::move(eventBuffer))
{ }

void StreamBridge::enqueue(ClaudeCLIService::StreamingEvent event) const
{
    if (m_eventBuffer)
        m_eventBuffer->enqueue(std::move(event), m_composingContextID);
}

namespace RunTask {

std::shared_ptr<AgentRunRoute> routeFor(AIProvider provider, const std::shared_ptr<AgentRunRoute> &claudeRoute,
    const std::shared_ptr<AgentRunRoute> &codexRoute)
{
    return usesCodexCLI(provider) ? codexRoute : claudeRoute;
}

void start(std::shared_ptr<AgentRunRoute> route, RunTaskInputs inputs, StreamBridge bridge, TaskHandle task,
    std::function<void(const RunOutcome &outcome)> finish)
{
    BackgroundJob::detached([route = std::move(route), inputs = std::move(inputs), bridge = std::move(bridge), task,
                                finish = std::move(finish)]() mutable {
        if (inputs.promptParts)
            inputs.prompt = RunPrompt::composePrompt(*std::exchange(inputs.promptParts, std::nullopt));
        if (inputs.hostedKimiModel) {
            const QHash<QString, QString> hosted
                = HostedRoute::kimiChildEnvironment(*inputs.hostedKimiModel, inputs.reasoningEnabled);
            for (auto it = hosted.cbegin(); it != hosted.cend(); ++it)
                inputs.environmentOverrides.insert(it.key(), it.value());
        }
        if (inputs.loadsKimiModalCredentials)
            inputs.kimiModalConfiguration = HostedRoute::loadKimiModalProviderConfiguration(inputs.reasoningEnabled);

        RunOutcome outcome = std::unexpected(RunLaunchError{
            u"%1 runs are not available in this version."_s.arg(providerDisplayName(inputs.provider)) });
        if (route && !task.isCancelled())
            outcome = route->run(inputs, bridge);
        else if (task.isCancelled())
            outcome = std::unexpected(RunLaunchError{ u"Run cancelled by user."_s });

        // Every event of the run reaches the window before its outcome; a cancelled run's never does.
        const std::shared_ptr<StreamEventBuffer> buffer = bridge.eventBuffer();
        buffer->finish([task, finish = std::move(finish), outcome = std::move(outcome)] {
            if (!task.isCancelled())
                finish(outcome);
        });
    });
}

} // namespace RunTask
