#include "agents/codex/codex_rate_limit_probe.h"

#include "agents/codex/detail/app_server_protocol.h"
#include "agents/codex/detail/app_server_run.h"
#include "agents/codex/detail/codex_logging.h"
#include "json/json_access.h"
#include "platform/child_process.h"

using namespace Qt::StringLiterals;

namespace CodexCLIService {

namespace {

constexpr qint64 rateLimitsRequestID = 2;

// Reads the app server's answers on the child's output thread: initialize's answer (a result or an
// error) lets the rate-limit request go out, and that request's answer ends the probe. Everything
// else the server says is passed over.
struct ProbeReader {
    AppServerRun *run = nullptr;
    ChildProcess *process = nullptr;
    bool reading = true;
    std::optional<CodexRateLimitUsage> answer;

    void handle(QByteArrayView line)
    {
        if (!reading)
            return;
        const std::optional<QJsonObject> message = JsonAccess::parseObject(line);
        const std::optional<qint64> id = message ? requestID(message->value("id"_L1)) : std::nullopt;
        if (!id)
            return;
        if (*id == initializeRequestID) {
            if (!run->writeNotification(u"initialized"_s)
                || !run->writeRequest(rateLimitsRequestID, u"account/rateLimits/read"_s, {}))
                stop();
            return;
        }
        if (*id != rateLimitsRequestID)
            return;
        if (const std::optional<QJsonObject> result = JsonAccess::object(*message, "result"_L1))
            answer = parseRateLimits(*result);
        else
            qCInfo(lcCodexCLI) << "no rate limits:" << responseErrorMessage(*message).value_or(u"no result"_s);
        stop();
    }

    void stop()
    {
        reading = false;
        run->closeSteering();
        process->closeStandardInput();
        process->terminate();
    }
};

} // namespace

std::optional<CodexRateLimitUsage> fetchRateLimits(
    const std::optional<QString> &codexHome, const LocationContext &context, std::chrono::milliseconds timeLimit)
{
    const std::optional<QString> executable = resolveBinaryPath(context);
    if (!executable)
        return std::nullopt;
    QHash<QString, QString> overrides;
    if (codexHome)
        overrides.insert(u"CODEX_HOME"_s, *codexHome);

    ProbeReader reader;
    // What the server writes to standard error is drained and dropped.
    ChildProcess process(
        { .program = *executable,
            .arguments = { u"app-server"_s, u"--stdio"_s },
            .environment = childEnvironment(*executable, overrides, context),
            .timeLimit = timeLimit,
            .interactiveInput = true },
        [&reader](QByteArrayView line) { reader.handle(line); }, [](QByteArrayView) {});
    AppServerRun run({ .writeLine = [&process](const QByteArray &line) -> std::expected<void, QString> {
                          if (const auto written = process.writeStandardInput(line); !written)
                              return std::unexpected(userMessage(written.error()));
                          return {};
                      },
                         .terminate = [&process] { process.terminate(); } },
        [](const CodexEvent &) {});
    reader.run = &run;
    reader.process = &process;

    if (const auto started = process.start(); !started) {
        qCInfo(lcCodexCLI) << "cannot start the rate-limit probe:" << userMessage(started.error());
        return std::nullopt;
    }
    if (const auto written = run.writeRequest(initializeRequestID, u"initialize"_s, initializeParams()); !written) {
        qCInfo(lcCodexCLI) << "cannot write to the rate-limit probe:" << written.error();
        process.terminate();
        process.waitForFinished();
        return std::nullopt;
    }
    // The time limit runs from here; past it the group is terminated and the output ends.
    const ChildExit exit = process.waitForFinished();
    run.closeSteering();
    if (exit.timedOut)
        qCInfo(lcCodexCLI) << "the rate-limit probe got no answer in time";
    return reader.answer;
}

std::optional<CodexRateLimitUsage> fetchRateLimits(const std::optional<QString> &codexHome)
{
    return fetchRateLimits(codexHome, LocationContext::current());
}

} // namespace CodexCLIService
