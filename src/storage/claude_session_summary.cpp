#include "storage/claude_session_summary.h"

#include "storage/transcript_json.h"
#include "storage/transcript_markup.h"
#include "storage/transcript_phrases.h"
#include "storage/transcript_records.h"
#include "storage/transcript_scan.h"
#include "storage/transcript_text.h"
#include "storage/user_message_cleanup.h"

using namespace Qt::StringLiterals;
using TranscriptJson::SimdJson;

namespace ClaudeStorageService {

namespace {

void moveForward(std::optional<qint64> &date, qint64 candidate)
{
    if (!date || *date < candidate)
        date = candidate;
}

void setOnceTrimmed(std::optional<QString> &field, const simdjson::dom::element &record, std::string_view key)
{
    if (field)
        return;
    if (const auto text = TranscriptScan::stringView(record, key)) {
        QString trimmed = TranscriptScan::toQString(*text).trimmed();
        if (!trimmed.isEmpty())
            field = std::move(trimmed);
    }
}

void applyUserRecord(const simdjson::dom::element &record, std::optional<qint64> timestamp, ClaudeSummaryState &state)
{
    if (const auto isMeta = SimdJson::member(record, "isMeta"_L1); isMeta && SimdJson::boolean(*isMeta) == true)
        return;
    if (TranscriptJson::hasToolResults<SimdJson>(record))
        return;
    const QString raw = TranscriptJson::recordText<SimdJson>(record);
    if (TranscriptMarkup::isClaudeLocalCommandMarkup(raw) || isInterruptionMarker(raw))
        return;
    const QString display = userMessageDisplayText(raw);
    if (isClarificationAnswer(display))
        return;
    state.latestUserPreview = TranscriptText::previewForm(display);
    state.latestAssistantPreview.clear();
    if (timestamp) {
        moveForward(state.lastUserMessageAt, *timestamp);
        moveForward(state.lastMessageAt, *timestamp);
    }
    ++state.messageCount;
    if (!state.firstUserText && !display.isEmpty())
        state.firstUserText = display;
}

void applyAssistantRecord(
    const simdjson::dom::element &record, std::optional<qint64> timestamp, ClaudeSummaryState &state)
{
    ++state.messageCount;
    if (TranscriptJson::stopReason<SimdJson>(record) != "end_turn"_L1)
        return;
    const auto content = TranscriptJson::assistantContent<SimdJson>(record, [](const auto &) {});
    QString text = TranscriptText::previewForm(content.text);
    if (text.isEmpty())
        return;
    state.latestAssistantPreview = std::move(text);
    if (timestamp)
        moveForward(state.lastMessageAt, *timestamp);
}

void applyRecord(const simdjson::dom::element &record, bool isSubagent, ClaudeSummaryState &state)
{
    std::optional<qint64> timestamp;
    if (const auto text = TranscriptScan::stringView(record, "timestamp"); text && !text->empty()) {
        timestamp = parseTranscriptTimestampMsecs(*text);
        if (timestamp)
            moveForward(state.latestTimestamp, *timestamp);
    }
    setOnceTrimmed(state.sessionID, record, "sessionId");
    setOnceTrimmed(state.agentID, record, "agentId");
    if (!state.workingDirectory) {
        if (const auto cwd = TranscriptScan::stringView(record, "cwd"); cwd && !cwd->empty())
            state.workingDirectory = TranscriptScan::toQString(*cwd);
    }

    if (!isSubagent) {
        if (const auto sidechain = SimdJson::member(record, "isSidechain"_L1);
            sidechain && SimdJson::boolean(*sidechain) == true)
            return;
    }
    const std::string_view type = TranscriptScan::stringView(record, "type").value_or(std::string_view());
    if (type == "user")
        applyUserRecord(record, timestamp, state);
    else if (type == "assistant")
        applyAssistantRecord(record, timestamp, state);
}

QDateTime utcDate(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace

void applyClaudeSummaryLine(QByteArrayView line, bool isSubagent, ClaudeSummaryState &state)
{
    simdjson::dom::parser parser;
    if (const auto record = TranscriptScan::parseObject(parser, line, false))
        applyRecord(*record, isSubagent, state);
}

QString resolveClaudeSessionID(
    const ClaudeSummaryState &state, const std::optional<QString> &sessionIDFallback, const QString &fileStem)
{
    if (state.sessionID)
        return *state.sessionID;
    if (sessionIDFallback) {
        QString fallback = sessionIDFallback->trimmed();
        if (!fallback.isEmpty())
            return fallback;
    }
    return fileStem;
}

QString shortThreadTitle(const QString &text)
{
    const QString collapsed = TranscriptText::collapseWhitespace(QStringView(text).trimmed()).trimmed();
    if (collapsed.isEmpty())
        return {};
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= collapsed.size() && words.size() < 5; ++i) {
        const bool boundary = i == collapsed.size() || collapsed[i].isSpace();
        if (boundary && start >= 0) {
            words.append(collapsed.sliced(start, i - start));
            start = -1;
        } else if (!boundary && start < 0) {
            start = i;
        }
    }
    return words.join(u' ');
}

std::optional<ClaudeThreadSummary> summarizeClaudeSessionFile(const QString &path, const QString &projectFallback,
    bool isSubagent, const std::optional<QString> &sessionIDFallback, const std::optional<QString> &agentIDHint)
{
    const QString stem = TranscriptScan::fileStem(path);
    if (stem.isEmpty())
        return std::nullopt;
    ClaudeSummaryState state;
    const bool opened = TranscriptScan::forEachRecord(path, [&](const simdjson::dom::element &record) {
        applyRecord(record, isSubagent, state);
        return true;
    });
    if (!opened)
        return std::nullopt;

    const QString sessionID = resolveClaudeSessionID(state, sessionIDFallback, stem);
    if (state.messageCount < 1)
        return std::nullopt;
    const qint64 modifiedAt = state.latestTimestamp.or_else([&] { return TranscriptScan::fileModifiedMsecs(path); })
                                  .value_or(QDateTime::currentMSecsSinceEpoch());
    const QString fallbackTitle = u"Session "_s + TranscriptText::leftCharacters(sessionID, 8);
    QString title = state.firstUserText ? shortThreadTitle(*state.firstUserText) : QString();

    ClaudeThreadSummary summary;
    if (isSubagent) {
        const QString agentPart = agentIDHint.value_or(state.agentID.value_or(stem)).trimmed();
        summary.id = sessionID + "::subagent::"_L1 + agentPart;
    } else {
        summary.id = sessionID;
    }
    summary.sessionID = sessionID;
    summary.transcriptPath = path;
    summary.projectPath = state.workingDirectory.value_or(projectFallback);
    summary.title = title.isEmpty() ? fallbackTitle : title;
    summary.preview = state.firstUserText.value_or(QString());
    summary.latestUserPreview = state.latestUserPreview.value_or(summary.preview);
    summary.latestAssistantPreview = state.latestAssistantPreview;
    summary.modifiedAt = utcDate(modifiedAt);
    summary.lastUserMessageAt = utcDate(state.lastUserMessageAt.value_or(modifiedAt));
    summary.lastMessageAt
        = utcDate(state.lastMessageAt.or_else([&] { return state.lastUserMessageAt; }).value_or(modifiedAt));
    summary.messageCount = state.messageCount;
    summary.kind = isSubagent ? ClaudeThreadKind::Subagent : ClaudeThreadKind::Primary;
    if (isSubagent)
        summary.parentSessionID = sessionID;
    summary.agentID = isSubagent && agentIDHint ? agentIDHint : state.agentID;
    summary.provider = AIProvider::Claude;
    return summary;
}

} // namespace ClaudeStorageService
