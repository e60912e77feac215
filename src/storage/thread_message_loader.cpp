#include "storage/thread_message_loader.h"

#include "model/json_access.h"
#include "storage/claude_transcript_parser.h"
#include "storage/codex_rollout_reader.h"
#include "storage/thread_listing.h"
#include "storage/transcript_line_reader.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

namespace {

ChatMessage historyNotice(const ClaudeThreadSummary &thread, const QString &text)
{
    ChatMessage notice;
    notice.id = thread.sessionID + "-history-window"_L1;
    notice.role = ChatMessage::Role::System;
    notice.text = text;
    return notice;
}

std::optional<QString> historyNoticeText(bool readFromWindow, qsizetype shown, qint64 hidden)
{
    const QLocale locale;
    if (readFromWindow) {
        return u"Showing the latest %1 messages from this large thread for faster opening. Older messages are hidden."_s
            .arg(locale.toString(qint64(shown)));
    }
    if (hidden > 0) {
        return u"Showing the latest %1 messages. %2 older messages are hidden for performance."_s.arg(
            locale.toString(qint64(shown)), locale.toString(hidden));
    }
    return std::nullopt;
}

ThreadMessagesLoadResult loadClaudeTranscript(
    const ClaudeThreadSummary &thread, const ThreadMessageLoadOptions &options)
{
    TranscriptLineReader reader(thread.transcriptPath, options.readChunkBytes, options.tailWindowBytes);
    if (!reader.isOpen())
        return {};
    const TranscriptHistoryWindow window{ options.messageLimit, options.messageTrimBatch };
    TranscriptParseState state;
    while (const auto line = reader.nextLine()) {
        if (const auto record = JsonAccess::parseObject(*line))
            parseClaudeTranscript(*record, thread, window, state);
    }

    if (thread.kind == ClaudeThreadKind::Subagent && state.openRun) {
        if (auto record = finishTranscriptRun(*state.openRun, thread.sessionID, true, false))
            state.runs.append(std::move(*record));
    }
    if (!state.toolCallingAssistantMessageIDs.isEmpty()) {
        for (ChatMessage &message : state.messages) {
            if (message.role == ChatMessage::Role::Assistant
                && std::holds_alternative<ChatMessage::Plain>(message.displayKind) && message.sourceAssistantMessageID
                && state.toolCallingAssistantMessageIDs.contains(*message.sourceAssistantMessageID))
                message.isInterimNarration = true;
        }
    }
    if (options.includesHistoryNotice) {
        if (const auto text
            = historyNoticeText(reader.startOffset() != 0, state.messages.size(), state.hiddenMessageCount))
            state.messages.prepend(historyNotice(thread, *text));
    }
    return { .messages = std::move(state.messages),
        .cliContextInputTokens = state.latestContextTokens,
        .transcriptRunRecords = std::move(state.runs) };
}

} // namespace

ThreadMessagesLoadResult loadThreadMessages(const ClaudeThreadSummary &thread, const ThreadMessageLoadOptions &options)
{
    if (usesCodexCLI(inferThreadProvider(thread.provider, thread.transcriptPath)))
        return loadCodexRollout(thread, options);
    return loadClaudeTranscript(thread, options);
}

} // namespace ClaudeStorageService
