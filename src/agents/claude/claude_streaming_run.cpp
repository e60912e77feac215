#include "agents/claude/claude_streaming_run.h"

#include "agents/claude/claude_run_options.h"
#include "agents/claude/detail/attempt_capture.h"
#include "agents/claude/detail/claude_failure_text.h"
#include "agents/claude/detail/claude_logging.h"
#include "agents/claude/detail/claude_process_runner.h"
#include "model/plain_text.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

namespace {

using E = StreamingEvent;

// How one attempt differs from the others of its run.
struct AttemptSettings {
    StreamOutputMode output = StreamOutputMode::StreamJsonWithPartialMessages;
    std::optional<QString> appendSystemPrompt;
    std::optional<QString> bridgeSessionID;
    bool resume = true;
};

// One run: its attempts, the retries between them and the classification of the last one.
class StreamingRun
{
public:
    StreamingRun(const StreamingRunRequest &request, const EventHandler &onEvent, QString executable)
        : m_request(request)
        , m_onEvent(onEvent)
        , m_executable(std::move(executable))
    { }

    std::expected<QString, AgentCLIError> run()
    {
        prepareProbes(m_executable,
            needsApprovalBridge(m_request.options.permissionMode)
                && PlainText::nonBlank(m_request.options.permissionBridgeSessionID)
                && permissionBridgeExecutablePath().has_value());
        const bool native = canUseNativePermissionBridge(
            m_request.options.permissionMode, m_request.options.permissionBridgeSessionID, m_executable);
        if (usesPermissionBridge(m_request.options.permissionMode))
            report(E::PermissionBridgeModeChanged{
                native ? PermissionBridgeMode::NativeMCP : PermissionBridgeMode::LegacyPrompt });

        std::expected<AttemptResult, AgentCLIError> last;
        if (native) {
            last = nativeChain();
            if (!last && !m_switchedToLegacy) {
                qCInfo(lcClaudeCLI).noquote() << "permission bridge unavailable, asking in the conversation instead:"
                                              << userMessage(last.error());
                switchToLegacy();
                last = legacyChain();
            }
        } else {
            last = legacyChain();
        }
        if (!last)
            return std::unexpected(last.error());
        return classify(*last);
    }

private:
    AttemptSettings native(StreamOutputMode output) const
    {
        return { output, std::nullopt, m_request.options.permissionBridgeSessionID, m_resume };
    }
    AttemptSettings legacy(StreamOutputMode output) const
    {
        return { output, m_request.options.appendSystemPrompt, std::nullopt, m_resume };
    }

    std::expected<AttemptResult, AgentCLIError> nativeChain()
    {
        auto r = attempt(native(StreamOutputMode::StreamJsonWithPartialMessages));
        if (r && !r->succeeded() && !r->stopped)
            retryWithoutRejectedFlags(r, &StreamingRun::native);
        if (r && needsFreshSession(*r))
            r = attempt(native(StreamOutputMode::StreamJsonWithPartialMessages));
        if (r && !r->succeeded())
            return afterNativeFailure(std::move(*r));
        return r;
    }

    // A native attempt that failed: when the CLI turned down the bridge itself (no answer, no
    // session, and a complaint about the prompt tool or an MCP server), the rest of the run asks
    // through the appended system prompt instead.
    std::expected<AttemptResult, AgentCLIError> afterNativeFailure(AttemptResult r)
    {
        if (r.stopped || !isPermissionBridgeRejected(combined(r), r.text, r.sessionID))
            return r;
        switchToLegacy();
        auto retried = attempt(legacy(StreamOutputMode::StreamJsonWithPartialMessages));
        if (!retried)
            return retried;
        return legacyAfterFirstAttempt(std::move(*retried));
    }

    std::expected<AttemptResult, AgentCLIError> legacyChain()
    {
        auto r = attempt(legacy(StreamOutputMode::StreamJsonWithPartialMessages));
        if (!r)
            return r;
        return legacyAfterFirstAttempt(std::move(*r));
    }

    std::expected<AttemptResult, AgentCLIError> legacyAfterFirstAttempt(AttemptResult first)
    {
        std::expected<AttemptResult, AgentCLIError> r = std::move(first);
        if (!r->succeeded() && !r->stopped)
            retryWithoutRejectedFlags(r, &StreamingRun::legacy);
        if (r && needsFreshSession(*r))
            r = attempt(legacy(StreamOutputMode::StreamJsonWithPartialMessages));
        return r;
    }

    // After the failed attempt r: the same attempt without partial messages when the CLI turned
    // that flag down, then with text output when it turned stream-json down. r is then the last
    // attempt made, or the error when a retry could not be made.
    void retryWithoutRejectedFlags(std::expected<AttemptResult, AgentCLIError> &r,
        AttemptSettings (StreamingRun::*settings)(StreamOutputMode) const)
    {
        if (isPartialMessagesFlagRejected(combined(*r))) {
            r = attempt((this->*settings)(StreamOutputMode::StreamJson));
            if (!r || r->succeeded())
                return;
        }
        if (r->stopped || !isStreamJSONOutputRejected(combined(*r)))
            return;
        r = attempt((this->*settings)(StreamOutputMode::Text));
    }

    // A resumed session that the CLI could not continue because the reasoning of its earlier turns
    // no longer verifies (the effort changed): the message goes to a fresh session, once; every
    // later attempt of the run stays in it.
    bool needsFreshSession(const AttemptResult &r)
    {
        if (r.succeeded() || r.stopped || !m_resume || !m_request.sessionID
            || !isInvalidThinkingSignatureError(combined(r)))
            return false;
        m_resume = false;
        report(E::JsonEvent{
            MilestoneKind::SessionReset, u"Reasoning effort changed \u2014 starting a fresh session."_s });
        return true;
    }

    void switchToLegacy()
    {
        m_switchedToLegacy = true;
        report(E::PermissionBridgeModeChanged{ PermissionBridgeMode::LegacyPrompt });
    }

    std::expected<AttemptResult, AgentCLIError> attempt(const AttemptSettings &settings)
    {
        QStringList arguments = attemptArguments(settings.output);
        if (settings.resume && m_request.sessionID)
            arguments << u"--resume"_s << *m_request.sessionID;
        RunOptionInputs options = m_request.options;
        options.appendSystemPrompt = settings.appendSystemPrompt;
        options.permissionBridgeSessionID = settings.bridgeSessionID;
        auto built = buildRunOptionArguments(m_executable, options, std::move(arguments));
        if (!built)
            return std::unexpected(built.error());

        report(E::Command{ commandDisplayText(m_executable, built->arguments) });
        AttemptCapture capture;
        capture.setAsksApproval(usesPermissionBridge(options.permissionMode) && settings.bridgeSessionID
            && !settings.bridgeSessionID->trimmed().isEmpty());
        const QUuid runID = m_request.runID;
        const EventHandler &onEvent = m_onEvent;
        const auto exit = runClaudeProcess(
            m_executable, built->arguments,
            m_request.projectPath.isEmpty() ? std::nullopt : std::optional(m_request.projectPath),
            m_request.environmentOverrides, runID,
            [&](QByteArrayView line) { parseStreamLine(line, settings.output, onEvent, capture, runID); },
            [&](QByteArrayView line) { handleStderrLine(line, capture, onEvent); },
            { .standardInput = m_request.prompt.toUtf8(), .timeLimit = std::nullopt });
        built->cleanup.run();
        if (!exit) {
            return std::unexpected(AgentCLIError::commandFailed(
                AgentCLI::Claude, u"Claude CLI could not be started: %1"_s.arg(userMessage(exit.error()))));
        }

        AttemptResult result;
        result.exitStatus = exit->status;
        result.reportedError = capture.errorResultReason().has_value();
        result.stopped = exit->stopped;
        result.endedBySignal = exit->endedBySignal && !exit->stopped;
        result.text = capture.resultText();
        result.textIsResult = !result.text.trimmed().isEmpty();
        if (!result.textIsResult) {
            if (const QString assistant = capture.assistantText().trimmed(); !assistant.isEmpty())
                result.text = assistant;
        }
        result.errorOutput = capture.errorOutput();
        result.sessionID = capture.sessionID();
        return result;
    }

    std::expected<QString, AgentCLIError> classify(const AttemptResult &r)
    {
        // A CLI that died (a signal, a crash) is no judge of its own run: whatever it had streamed
        // is half an answer, and whatever it said is said before it died.
        if (r.endedBySignal)
            return stoppedUnexpectedly(u"Claude CLI stopped unexpectedly: ended by signal %1 (%2)."_s.arg(r.exitStatus)
                                           .arg(signalName(r.exitStatus)),
                r);
        // Sign-in phrases judge only an attempt that failed or gave no answer: a finished answer
        // may well talk about tokens and 401s.
        if (!r.succeeded() || r.text.trimmed().isEmpty()) {
            if (isAuthenticationFailureText(r.text) || isAuthenticationFailureText(r.errorOutput)) {
                const QString reason = r.text.isEmpty() ? r.errorOutput : r.text;
                report(E::Failed{ reason });
                return std::unexpected(AgentCLIError::notLoggedIn(AgentCLI::Claude, reason));
            }
        }
        // An error result fails the run even when the CLI exits with 0.
        const qint32 status = judgedExitStatus(r.exitStatus, r.reportedError);
        if (status == 0) {
            report(E::Completed{ 0 });
            if (!r.text.trimmed().isEmpty())
                report(E::ResultText{ r.text });
            return r.text;
        }
        if (!r.errorOutput.isEmpty() || r.textIsResult) {
            const QString reason = !r.errorOutput.isEmpty() ? r.errorOutput : r.text;
            report(E::Failed{ reason });
            return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Claude, reason));
        }
        // Nothing the CLI said explains the exit: the answer it streamed so far does not either.
        if (!r.text.trimmed().isEmpty())
            return stoppedUnexpectedly(u"Claude CLI stopped unexpectedly with exit status %1."_s.arg(status), r);
        const QString reason = u"CLI exited with status %1"_s.arg(status);
        report(E::Failed{ reason });
        return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Claude, reason));
    }

    // The run failed without the CLI giving a reason of its own: `what` says how it ended, followed
    // by anything it had written to standard error.
    std::expected<QString, AgentCLIError> stoppedUnexpectedly(const QString &what, const AttemptResult &r)
    {
        const QString reason = r.errorOutput.isEmpty() ? what : what + u'\n' + r.errorOutput;
        report(E::Failed{ reason });
        return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Claude, reason));
    }

    static QString signalName(int number)
    {
        const char *name = ::sigabbrev_np(number);
        return name ? u"SIG"_s + QString::fromLatin1(name) : u"unknown signal"_s;
    }

    static QString combined(const AttemptResult &r) { return combinedFailureText(r.text, r.errorOutput); }

    void report(E::Value value) const
    {
        if (m_onEvent)
            m_onEvent(StreamingEvent{ std::move(value) });
    }

    const StreamingRunRequest &m_request;
    const EventHandler &m_onEvent;
    const QString m_executable;
    bool m_switchedToLegacy = false;
    // Attempts continue the request's session until one has to start afresh.
    bool m_resume = true;
};

} // namespace

std::expected<QString, AgentCLIError> sendMessageStreaming(
    const StreamingRunRequest &request, const EventHandler &onEvent, const LocationContext &context)
{
    const auto executable = locateClaudeExecutable(context);
    if (!executable)
        return std::unexpected(AgentCLIError::binaryNotFound(AgentCLI::Claude));
    const RunStopScope stops(request.runID);
    return StreamingRun(request, onEvent, *executable).run();
}

std::expected<QString, AgentCLIError> sendMessageStreaming(
    const StreamingRunRequest &request, const EventHandler &onEvent)
{
    return sendMessageStreaming(request, onEvent, LocationContext::current());
}

void stopStreamingRun(const QUuid &runID)
{
    terminateProcess(runID);
}

QString combinedFailureText(const QString &a, const QString &b)
{
    if (!a.isEmpty() && !b.isEmpty())
        return a + u'\n' + b;
    return a.isEmpty() ? b : a;
}

QStringList attemptArguments(StreamOutputMode mode)
{
    switch (mode) {
    case StreamOutputMode::StreamJsonWithPartialMessages:
        return { u"--verbose"_s, u"-p"_s, u"--output-format"_s, u"stream-json"_s, u"--include-partial-messages"_s };
    case StreamOutputMode::StreamJson:
        return { u"--verbose"_s, u"-p"_s, u"--output-format"_s, u"stream-json"_s };
    case StreamOutputMode::Text:
        return { u"--verbose"_s, u"-p"_s, u"--output-format"_s, u"text"_s };
    }
    return {};
}

QString commandDisplayText(const QString &executable, const QStringList &arguments)
{
    QStringList quoted;
    quoted.reserve(arguments.size() + 1);
    for (const QString &part : QStringList{ executable } + arguments)
        quoted.append(u'\'' + QString(part).replace(u"'"_s, u"'\\''"_s) + u'\'');
    return quoted.join(u' ');
}

} // namespace ClaudeCLIService
