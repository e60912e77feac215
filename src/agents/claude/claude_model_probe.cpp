#include "agents/claude/claude_model_probe.h"

#include "agents/claude/claude_one_shot.h"
#include "agents/claude/claude_run_options.h"
#include "agents/claude/detail/claude_failure_text.h"
#include "agents/claude/detail/claude_logging.h"
#include "agents/claude/detail/stream_json_fields.h"
#include "json/json_access.h"

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

namespace {

std::optional<qint64> contextWindowOf(const QJsonValue &usage)
{
    if (!usage.isObject())
        return std::nullopt;
    const auto window = JsonAccess::number(usage.toObject(), "contextWindow"_L1);
    if (!window)
        return std::nullopt;
    return static_cast<qint64>(*window);
}

// Calls visit(line, object) for each line of the output that is not blank, trimmed, with the JSON
// object it holds (none when it holds none).
template <typename Visit> void forEachLine(const QString &output, Visit visit)
{
    for (const QString &rawLine : outputLines(output)) {
        const QString line = rawLine.trimmed();
        if (!line.isEmpty())
            visit(line, JsonAccess::parseObject(line.toUtf8()));
    }
}

// What the output says of a failure: its lines that are no JSON record (standard error, plain
// messages) and the texts of error results. The model's answer and the CLI's records of a
// successful turn are no part of it, so an answer that mentions sign-in or models decides nothing.
QString failureText(const QString &output)
{
    QStringList parts;
    forEachLine(output, [&](const QString &line, const std::optional<QJsonObject> &object) {
        if (!object) {
            parts.append(line);
            return;
        }
        const auto type = JsonAccess::string(*object, "type"_L1);
        if (type == "error"_L1 || (type == "result"_L1 && JsonAccess::boolean(*object, "is_error"_L1) == true)) {
            for (const QLatin1StringView key : { "result"_L1, "error"_L1, "errors"_L1 }) {
                if (const auto text = errorText(object->value(key)))
                    parts.append(*text);
            }
        }
    });
    return parts.join(u'\n');
}

// The API was not reached or not answering: the CLI's own connection errors and retries, and the
// server errors it gives up on.
bool isUnreachableText(const QString &failure)
{
    const QString lower = failure.toLower();
    for (const QLatin1StringView phrase : { "connection refused"_L1, "connection error"_L1, "econnrefused"_L1,
             "econnreset"_L1, "etimedout"_L1, "enotfound"_L1, "unable to connect"_L1, "fetch failed"_L1, "timed out"_L1,
             "timeout"_L1, "socket hang up"_L1, "overloaded"_L1, "api error: 5"_L1 }) {
        if (lower.contains(phrase))
            return true;
    }
    return false;
}

} // namespace

ProbeOutput parseProbeOutput(const QString &output)
{
    ProbeOutput result;
    forEachLine(output, [&](const QString &, const std::optional<QJsonObject> &object) {
        if (!object)
            return;
        const auto type = JsonAccess::string(*object, "type"_L1);
        if (type == "system"_L1 && JsonAccess::string(*object, "subtype"_L1) == "init"_L1) {
            if (const auto model = JsonAccess::nonBlankString(*object, "model"_L1))
                result.modelID = model->trimmed();
        } else if (type == "result"_L1) {
            const auto usage = JsonAccess::object(*object, "modelUsage"_L1);
            if (!usage || usage->isEmpty())
                return;
            std::optional<qint64> window;
            if (result.modelID && usage->contains(*result.modelID))
                window = contextWindowOf(usage->value(*result.modelID));
            else
                window = contextWindowOf(usage->begin().value());
            if (window)
                result.contextWindow = window;
        }
    });
    return result;
}

ModelProbeResult judgeProbeOutput(const ClaudeModelOption &option, const QString &output)
{
    const QString failure = failureText(output);
    if (const auto authFailure = isAuthenticationFailureText(failure))
        return ModelProbeAuthFailure{ *authFailure };
    if (isUnsupportedModelText(failure))
        return ModelProbeUnsupported{};
    if (isUnreachableText(failure))
        return ModelProbeUnreachable{ failure.trimmed() };
    const ProbeOutput parsed = parseProbeOutput(output);
    // An error that names neither the model nor the reason is no answer about the model.
    if (!parsed.modelID && output.contains("error"_L1, Qt::CaseInsensitive))
        return ModelProbeUnreachable{ failure.trimmed().isEmpty() ? output.trimmed() : failure.trimmed() };
    return ModelProbeSupported{ option.resolved(parsed.modelID, parsed.contextWindow) };
}

ModelProbeResult probeModel(const ClaudeModelOption &option, const QString &executable)
{
    // Permission mode ask, no effort, no MCP servers, no appended prompt: only the model.
    RunOptionInputs inputs;
    inputs.model = option.cliArgument;
    BuiltOptions options = buildOneShotOptionArguments(executable, inputs,
        { u"--verbose"_s, u"--disable-slash-commands"_s, u"--tools"_s, QString(), u"--strict-mcp-config"_s, u"-p"_s,
            u"--output-format"_s, u"stream-json"_s, u"--no-session-persistence"_s, u"--max-budget-usd"_s,
            u"0.0000001"_s, u"Reply with OK."_s });
    const auto output = runOneShot(executable, { .arguments = options.arguments, .timeLimit = modelProbeTimeLimit });
    options.cleanup.run();
    if (!output)
        return ModelProbeUnreachable{ u"The model probe could not start claude."_s };
    if (output->timedOut)
        return ModelProbeUnreachable{ u"The model probe got no answer within %1 seconds."_s.arg(
            std::chrono::duration_cast<std::chrono::seconds>(modelProbeTimeLimit).count()) };
    return judgeProbeOutput(option, output->combined());
}

ModelDiscoveryResult discoverModels(const LocationContext &context)
{
    const QList<ClaudeModelOption> &catalog = claudeModelCatalog();
    const std::optional<QString> executable = locateClaudeExecutable(context);
    if (!executable)
        return { catalog, std::nullopt };

    QList<ClaudeModelOption> supported;
    for (const ClaudeModelOption &option : catalog) {
        const ModelProbeResult result = probeModel(option, *executable);
        if (const auto *authFailure = std::get_if<ModelProbeAuthFailure>(&result)) {
            qCInfo(lcClaudeCLI) << "model discovery stopped at" << option.id << "by a sign-in failure";
            return { catalog, loginRequiredMessage(authFailure->output) };
        }
        if (const auto *unreachable = std::get_if<ModelProbeUnreachable>(&result)) {
            qCInfo(lcClaudeCLI) << "model discovery stopped at" << option.id << "without an answer";
            return { catalog, std::nullopt, unreachable->detail };
        }
        if (const auto *found = std::get_if<ModelProbeSupported>(&result))
            supported.append(found->option);
    }
    if (supported.isEmpty())
        return { catalog, std::nullopt };
    return { supported, std::nullopt };
}

ModelDiscoveryResult discoverModels()
{
    return discoverModels(LocationContext::current());
}

} // namespace ClaudeCLIService
