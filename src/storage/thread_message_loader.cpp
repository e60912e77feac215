#include "storage/thread_message_loader.h"

#include "json/json_access.h"
#include "storage/detail/claude_transcript_parser.h"
#include "storage/detail/codex_rollout_reader.h"
#include "storage/detail/transcript_line_reader.h"
#include "storage/detail/transcript_scan.h"
#include "storage/thread_listing.h"

#include <QJsonObject>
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

// Claude Code writes many bookkeeping records beside the conversation (request shapes, prompt
// snapshots, attachments), often most of a file's bytes. Only records that can make a message, a
// run or a usage total go through the record step; of the others a subagent thread keeps the
// uuid, as the record step would.
bool needsRecordStep(simdjson::dom::element record, const ClaudeThreadSummary &thread, TranscriptParseState &state)
{
    std::string_view type;
    if (!record.at_key("type").get_string().get(type)
        && (type == "assistant" || type == "user" || type == "system" || type == "progress"))
        return true;
    simdjson::dom::object message;
    if (!record.at_key("message").get_object().get(message) && !message.at_key("usage").error())
        return true;
    std::string_view uuid;
    if (thread.kind == ClaudeThreadKind::Subagent && !record.at_key("uuid").get_string().get(uuid) && !uuid.empty())
        state.seenRecordUUIDs.insert(TranscriptScan::toQString(uuid));
    return false;
}

ThreadMessagesLoadResult loadClaudeTranscript(
    const ClaudeThreadSummary &thread, const ThreadMessageLoadOptions &options)
{
    TranscriptLineReader reader(thread.transcriptPath, options.readChunkBytes, options.tailWindowBytes);
    if (!reader.isOpen())
        return {};
    const TranscriptHistoryWindow window{ options.messageLimit, options.messageTrimBatch };
    TranscriptParseState state;
    TranscriptScan::Scanner scanner;
    while (const auto line = reader.nextLine()) {
        const auto root = scanner.parse(TranscriptScan::PaddedText(line->data(), size_t(line->size())));
        if (root && root->is_object()) {
            if (needsRecordStep(*root, thread, state))
                parseClaudeTranscript(*root, thread, window, state);
        } else if (const auto record = JsonAccess::parseObject(*line)) {
            // What simdjson refuses but Qt reads (an integer beyond 64 bits, say).
            parseClaudeTranscript(*record, thread, window, state);
        }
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
