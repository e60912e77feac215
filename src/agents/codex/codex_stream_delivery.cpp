#include "agents/codex/codex_stream_delivery.h"

#include "json/claude/claude_tool_activity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace CodexCLIService {

namespace {

using E = StreamingEvent;

void forwardEvent(const StreamingEventHandler &forward, E::Value value)
{
    if (forward)
        forward(E{ std::move(value) });
}

void flushStaged(const StreamingEventHandler &forward, StreamingResultState &state)
{
    const bool streamed = state.stagedAgentMessageWasStreamed();
    if (const std::optional<QString> staged = state.takeStagedAgentMessage(); staged && !streamed)
        forwardEvent(forward, E::Reasoning{ *staged });
}

using ClaudeRecords::CommandProgress;

// The line of a command item, which later lines of the same item replace; the whole command with it.
E::JsonEvent commandLine(CommandProgress progress, const QString &command, const QString &itemID)
{
    return { .kind = ClaudeCLIService::MilestoneKind::Tool,
        .summary = ClaudeRecords::commandProgressLine(progress, command),
        .toolUseID = itemID,
        .command = command };
}

QString absolutePath(const QString &path, const QString &projectPath)
{
    if (path.startsWith(u'/'))
        return path;
    return QDir(projectPath).filePath(path);
}

} // namespace

void StreamingResultState::recordAgentMessagePhase(const QString &itemID, const std::optional<QString> &phase)
{
    const QString id = itemID.trimmed();
    if (id.isEmpty())
        return;
    const QMutexLocker locker(&m_lock);
    m_agentMessagePhaseByItemID.insert(id, phase ? phase->toLower() : QString());
}

std::optional<QString> StreamingResultState::agentMessagePhase(const QString &itemID) const
{
    const QMutexLocker locker(&m_lock);
    const auto found = m_agentMessagePhaseByItemID.constFind(itemID);
    if (found == m_agentMessagePhaseByItemID.cend())
        return std::nullopt;
    return *found;
}

std::optional<QString> StreamingResultState::stageAgentMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QMutexLocker locker(&m_lock);
    m_stagedAgentMessageStreamed = std::exchange(m_unphasedDeltaStreamed, false);
    return std::exchange(m_stagedAgentMessage, trimmed);
}

std::optional<QString> StreamingResultState::takeStagedAgentMessage()
{
    const QMutexLocker locker(&m_lock);
    return std::exchange(m_stagedAgentMessage, std::nullopt);
}

void StreamingResultState::setStreamsUnphasedMessages(bool streams)
{
    const QMutexLocker locker(&m_lock);
    m_streamsUnphasedMessages = streams;
}

bool StreamingResultState::streamsUnphasedMessages() const
{
    const QMutexLocker locker(&m_lock);
    return m_streamsUnphasedMessages;
}

void StreamingResultState::noteUnphasedDeltaStreamed()
{
    const QMutexLocker locker(&m_lock);
    m_unphasedDeltaStreamed = true;
}

bool StreamingResultState::stagedAgentMessageWasStreamed() const
{
    const QMutexLocker locker(&m_lock);
    return m_stagedAgentMessage && m_stagedAgentMessageStreamed;
}

void StreamingResultState::recordCommandStarted(const QString &itemID, const QString &command)
{
    const QMutexLocker locker(&m_lock);
    m_commandByItemID.insert(itemID, command);
}

bool StreamingResultState::commandAwaitsApproval(const QString &itemID) const
{
    const QMutexLocker locker(&m_lock);
    return m_approvalAskedItemIDs.contains(itemID);
}

std::optional<QString> StreamingResultState::recordApprovalAsked(const QString &itemID)
{
    const QMutexLocker locker(&m_lock);
    m_approvalAskedItemIDs.insert(itemID);
    const auto command = m_commandByItemID.constFind(itemID);
    return command == m_commandByItemID.cend() ? std::nullopt : std::optional(*command);
}

QString StreamingResultState::assistantText() const
{
    const QMutexLocker locker(&m_lock);
    return m_assistantText;
}

void StreamingResultState::setAssistantText(const QString &text)
{
    const QMutexLocker locker(&m_lock);
    m_assistantText = text;
}

void StreamingResultState::appendStderr(const QString &line, bool authFailure)
{
    const QMutexLocker locker(&m_lock);
    m_stderrTail = (m_stderrTail.right(stderrTailLength) + u'\n' + line);
    m_sawAuthFailure = m_sawAuthFailure || authFailure;
}

QString StreamingResultState::stderrTail() const
{
    const QMutexLocker locker(&m_lock);
    return m_stderrTail;
}

bool StreamingResultState::sawAuthFailure() const
{
    const QMutexLocker locker(&m_lock);
    return m_sawAuthFailure;
}

StreamingEvent::FileEditSnapshot fileSnapshot(const QString &path)
{
    E::FileEditSnapshot snapshot;
    snapshot.path = path;
    const QFileInfo info(path);
    snapshot.exists = info.exists();
    // Only a regular file is read, and never past the limit: the path comes from the agent, and a
    // device or a pipe would have no end.
    if (!info.isFile())
        return snapshot;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return snapshot;
    const QByteArray bytes = file.read(fileSnapshotByteLimit + 1);
    if (bytes.size() > fileSnapshotByteLimit) {
        snapshot.tooLarge = true;
        return snapshot;
    }
    if (file.error() != QFileDevice::NoError)
        return snapshot;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        snapshot.content = std::move(text);
    return snapshot;
}

void deliverCodexEvent(const CodexEvent &event, const StreamingEventHandler &forward, StreamingResultState &state,
    const QString &projectPath)
{
    using C = CodexEvent;
    std::visit(
        [&](const auto &value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, C::Session>) {
                forwardEvent(forward, E::SessionID{ value.threadID });
            } else if constexpr (std::is_same_v<T, C::ApprovalRequest>) {
                // The command asked about waits for the user: its step says so, not that it runs.
                const AgentApprovalRequest &request = value.request;
                if (request.kind == AgentApprovalRequest::Kind::Command && request.itemID) {
                    if (const std::optional<QString> command = state.recordApprovalAsked(*request.itemID))
                        forwardEvent(
                            forward, commandLine(CommandProgress::AwaitingApproval, *command, *request.itemID));
                }
                forwardEvent(forward, E::ApprovalRequest{ request });
            } else if constexpr (std::is_same_v<T, C::AgentMessageStarted>) {
                // A streaming run shows the next message at once: what was held back before it
                // was narration, and goes first.
                if (state.streamsUnphasedMessages())
                    flushStaged(forward, state);
                state.recordAgentMessagePhase(value.itemID, value.phase);
            } else if constexpr (std::is_same_v<T, C::AgentMessageDelta>) {
                const std::optional<QString> phase = state.agentMessagePhase(value.itemID);
                if (phase == u"commentary"_s)
                    forwardEvent(forward, E::ReasoningDelta{ value.delta });
                else if (phase == u"final_answer"_s)
                    forwardEvent(forward, E::AssistantDelta{ value.delta });
                else if (phase && phase->isEmpty() && state.streamsUnphasedMessages() && !value.delta.isEmpty()) {
                    state.noteUnphasedDeltaStreamed();
                    forwardEvent(forward, E::AssistantDelta{ value.delta });
                }
            } else if constexpr (std::is_same_v<T, C::AgentMessage>) {
                if (value.phase == u"commentary"_s) {
                    flushStaged(forward, state);
                    forwardEvent(forward, E::Reasoning{ value.text });
                } else if (value.phase == u"final_answer"_s) {
                    flushStaged(forward, state);
                    state.setAssistantText(value.text);
                    forwardEvent(forward, E::AssistantSnapshot{ value.text });
                } else {
                    const bool replacedWasStreamed = state.stagedAgentMessageWasStreamed();
                    if (const std::optional<QString> replaced = state.stageAgentMessage(value.text);
                        replaced && !replacedWasStreamed)
                        forwardEvent(forward, E::Reasoning{ *replaced });
                }
            } else if constexpr (std::is_same_v<T, C::CommandStarted>) {
                flushStaged(forward, state);
                // A command item with an id runs, or waits for the approval asked for it, until its
                // end tells whether it ran or was declined.
                if (value.command.isEmpty())
                    return;
                if (value.itemID.isEmpty()) {
                    forwardEvent(forward, E::Command{ value.command });
                    return;
                }
                state.recordCommandStarted(value.itemID, value.command);
                const CommandProgress progress = state.commandAwaitsApproval(value.itemID)
                    ? CommandProgress::AwaitingApproval
                    : CommandProgress::Running;
                forwardEvent(forward, commandLine(progress, value.command, value.itemID));
            } else if constexpr (std::is_same_v<T, C::CommandOutput>) {
                if (!value.itemID.isEmpty() && !value.command.isEmpty()) {
                    if (value.declined) {
                        forwardEvent(forward, commandLine(CommandProgress::Denied, value.command, value.itemID));
                    } else {
                        forwardEvent(forward,
                            E::JsonEvent{ .kind = ClaudeCLIService::MilestoneKind::Tool, .toolUseID = value.itemID });
                        forwardEvent(forward, E::Command{ value.command });
                    }
                }
                if (!value.output.isEmpty())
                    forwardEvent(forward, E::StdoutLine{ value.output });
            } else if constexpr (std::is_same_v<T, C::Reasoning>) {
                flushStaged(forward, state);
                if (!value.text.isEmpty())
                    forwardEvent(forward, E::Reasoning{ value.text });
            } else if constexpr (std::is_same_v<T, C::ReasoningDelta>) {
                if (!value.text.isEmpty())
                    forwardEvent(forward, E::ReasoningDelta{ value.text });
            } else if constexpr (std::is_same_v<T, C::FileChangeBegan>) {
                flushStaged(forward, state);
                for (const QString &path : value.paths) {
                    const QString absolute = absolutePath(path, projectPath);
                    forwardEvent(forward, fileSnapshot(absolute));
                    forwardEvent(
                        forward, E::JsonEvent{ ClaudeCLIService::MilestoneKind::File, u"Editing "_s + absolute });
                }
            } else if constexpr (std::is_same_v<T, C::Milestone>) {
                forwardEvent(forward, E::JsonEvent{ value.kind, value.summary });
            } else if constexpr (std::is_same_v<T, C::RunError>) {
                forwardEvent(forward, E::Failed{ value.text });
            }
        },
        event.value);
}

bool isAuthFailureLine(const QString &line)
{
    const QString lower = line.toLower();
    for (const QLatin1StringView phrase : { "not logged in"_L1, "unauthorized"_L1, "authentication failed"_L1 }) {
        if (lower.contains(phrase))
            return true;
    }
    // 401 as an HTTP status: "status 401", "HTTP/1.1 401", "status code: 401", "error 401",
    // "\"status\":401". A 401 inside a time, an id or a number does not count.
    static const QRegularExpression httpStatus(
        uR"((?:\bstatus(?:\s*code)?|\bhttp(?:/[\d.]+)?|\berror|\bcode)["']?\s*[:=]?\s*["']?401(?![\w.:-]))"_s);
    return httpStatus.match(lower).hasMatch();
}

QString withoutTerminalEscapes(const QString &line)
{
    if (!line.contains(u'\x1b'))
        return line;
    static const QRegularExpression escape(uR"(\x1b\[[0-?]*[ -/]*[@-~])"_s);
    return QString(line).remove(escape);
}

void handleStderrLine(const QString &rawLine, StreamingResultState &state, const StreamingEventHandler &forward)
{
    // codex colours its log lines even into a pipe.
    const QString line = withoutTerminalEscapes(rawLine);
    if (line.contains("WARN codex_core"_L1) || line == "Reading additional input from stdin..."_L1)
        return;
    state.appendStderr(line, isAuthFailureLine(line));
    forwardEvent(forward, E::StderrLine{ line });
}

} // namespace CodexCLIService
