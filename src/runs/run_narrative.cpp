#include "runs/run_narrative.h"

#include "model/agent_run_record.h"
#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/run_log.h"
#include "model/timeline_text.h"
#include "model/visible_characters.h"
#include "runs/path_names.h"
#include "runs/summary_index.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <span>

using namespace Qt::StringLiterals;

namespace {

using Phrases = std::initializer_list<QLatin1StringView>;

bool startsWithAny(QStringView text, std::span<const QLatin1StringView> phrases)
{
    return std::any_of(phrases.begin(), phrases.end(), [text](QLatin1StringView p) { return text.startsWith(p); });
}

bool startsWithAny(QStringView text, Phrases phrases)
{
    return startsWithAny(text, std::span(phrases.begin(), phrases.size()));
}

bool containsAny(QStringView text, Phrases phrases)
{
    return std::any_of(phrases.begin(), phrases.end(), [text](QLatin1StringView p) { return text.contains(p); });
}

bool equalsAny(QStringView text, Phrases phrases)
{
    return std::any_of(phrases.begin(), phrases.end(), [text](QLatin1StringView p) { return text == p; });
}

QString lower(QStringView text)
{
    return text.toString().toLower();
}

// The text lower-cased into a buffer of this thread that the next call reuses: the classifiers run
// for every line of every streamed event, and most lines are ASCII.
QStringView lowered(QStringView text)
{
    thread_local QString buffer;
    buffer.resize(text.size());
    QChar *out = buffer.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            buffer = lower(text);
            return buffer;
        }
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    return buffer;
}

bool isToolNoise(QStringView line, QStringView lower)
{
    if (equalsAny(lower, { "direct"_L1, "tool_use"_L1 })
        || startsWithAny(lower, { "toolu_"_L1, ".bold"_L1, ".semibold"_L1 })
        || containsAny(lower, { "\\.bold"_L1, "\\.semibold"_L1, "tool_use"_L1, "toolu_"_L1 }))
        return true;
    return line.startsWith(u'/') && !line.contains(u' ')
        && (line.endsWith(".swift"_L1) || line.endsWith(".json"_L1) || line.endsWith(".md"_L1)
            || line.endsWith(".txt"_L1));
}

bool isCodeLike(QStringView line, QStringView lower)
{
    if (startsWithAny(line,
            { "```"_L1, "@@"_L1, "*** Begin Patch"_L1, "*** End Patch"_L1, "*** Update File:"_L1, "*** Add File:"_L1,
                "*** Delete File:"_L1, "diff --git"_L1, "index "_L1, "--- "_L1, "+++ "_L1, "func "_L1, "struct "_L1,
                "private "_L1, "let "_L1, "var "_L1 }))
        return true;
    return lower.contains("apply_patch"_L1);
}

// `lower` is the lower-cased form of the trimmed line.
bool isActivityStatus(QStringView lower)
{
    if (lower.isEmpty())
        return false;
    if (equalsAny(lower,
            { "thinking"_L1, "reading"_L1, "editing"_L1, "searching"_L1, "running"_L1, "validating"_L1,
                "summarizing"_L1, "edited file"_L1 }))
        return true;
    if (startsWithAny(lower,
            { "explored "_L1, "searched for "_L1, "searching "_L1, "reading "_L1, "edited "_L1,
                "background terminal finished with "_L1, "running command for "_L1, "running command "_L1,
                "summarizing "_L1 }))
        return true;
    if (startsWithAny(lower, { "let me "_L1, "now let me "_L1 })
        && containsAny(lower,
            { "app state"_L1, "current state"_L1, "get its state"_L1, "list apps"_L1, "list the apps"_L1,
                "listing apps"_L1 }))
        return true;
    if (lower.contains(" is running."_L1) && lower.contains("let me get"_L1) && lower.contains("state"_L1))
        return true;
    if (lower.startsWith("ran "_L1))
        return containsAny(lower, { "command"_L1, "xcodebuild"_L1, "git "_L1, "bash"_L1, "set -o pipefail"_L1 });
    return false;
}

// Noise or an activity echo (a trimmed, non-empty line): the lines a streamed delta drops.
bool isNoiseOrActivity(QStringView trimmedLine)
{
    const QStringView lower = lowered(trimmedLine);
    return isToolNoise(trimmedLine, lower) || isActivityStatus(lower);
}

// Lines that carry narration: not blank, noise, code or activity echoes (trimmed lines).
bool isNarrationLine(QStringView trimmedLine)
{
    if (trimmedLine.isEmpty())
        return false;
    const QStringView lower = lowered(trimmedLine);
    return !isToolNoise(trimmedLine, lower) && !isCodeLike(trimmedLine, lower) && !isActivityStatus(lower);
}

QString replacingCrLf(const QString &text)
{
    if (!text.contains(u'\r'))
        return text;
    QString copy = text;
    return copy.replace("\r\n"_L1, "\n"_L1);
}

// The UTF-16 length of the longest suffix of a that is a prefix of b and begins and ends on
// character boundaries: the prefix function of b, a separator and a, followed down its chain of
// borders until one falls between characters of both texts.
qsizetype overlapUnits(QStringView whole, QStringView b)
{
    if (whole.isEmpty() || b.isEmpty())
        return 0;
    // A suffix of `whole` that is a prefix of b is no longer than b.
    const QStringView a = whole.last(std::min(whole.size(), b.size()));
    const qsizetype total = b.size() + 1 + a.size();
    const auto at = [&](qsizetype i) {
        return i < b.size() ? b[i] : i == b.size() ? QChar(u'\0') : a[i - b.size() - 1];
    };
    QList<qsizetype> border(total, 0);
    for (qsizetype i = 1; i < total; ++i) {
        qsizetype k = border[i - 1];
        while (k > 0 && at(i) != at(k))
            k = border[k - 1];
        if (at(i) == at(k))
            ++k;
        border[i] = k;
    }
    qsizetype overlap = std::min({ border[total - 1], a.size(), b.size() });
    while (overlap > 0
        && !(VisibleCharacters::isBoundary(b, overlap) && VisibleCharacters::isBoundary(a, a.size() - overlap)))
        overlap = border[overlap - 1];
    return overlap;
}

bool beginsWithWritingDirective(QStringView text)
{
    static const QRegularExpression directive(
        u"^\\s*:::writing\\{[^}\\r\\n]*\\}"_s, QRegularExpression::UseUnicodePropertiesOption);
    // A directive lies on the first line that is not blank; only that much of the text is matched.
    qsizetype end = 0;
    while (end < text.size() && text[end].isSpace())
        ++end;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
        ++end;
    return directive.match(text.first(end).toString()).hasMatch();
}

// Scalars that are not white space, counted from the end and no further than past `stopAbove`.
qsizetype nonWhiteScalars(QStringView text, qsizetype stopAbove)
{
    qsizetype count = 0;
    for (qsizetype i = text.size() - 1; i >= 0 && count <= stopAbove; --i) {
        if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
            --i; // no scalar beyond the Basic Multilingual Plane is white space
            ++count;
        } else if (!text[i].isSpace()) {
            ++count;
        }
    }
    return count;
}

// Whether MessageText::lowercasedWithoutWhitespace(text) contains the key, searched from the end of
// the text a chunk at a time: the key of a text is the keys of its pieces joined, so each chunk's
// key is searched together with the start of the key after it.
bool keyContains(QStringView text, const QString &key)
{
    constexpr qsizetype chunkUnits = 8192;
    QString later; // the first key.size() - 1 units of the key of what follows the chunk
    for (qsizetype end = text.size(); end > 0;) {
        qsizetype begin = std::max<qsizetype>(0, end - chunkUnits);
        if (begin > 0 && text[begin].isLowSurrogate())
            --begin;
        const QString joined
            = MessageText::lowercasedWithoutWhitespace(text.sliced(begin, end - begin).toString()) + later;
        if (joined.contains(key))
            return true;
        later = joined.first(std::min(joined.size(), std::max<qsizetype>(key.size() - 1, 0)));
        end = begin;
    }
    return false;
}

// A cheap necessary condition of MessageText::isNearDuplicateText: both texts have at least 60
// non-white scalars and the smaller count is at least 0.9 of the larger. The summary is counted from
// its end only as far as the condition needs.
bool couldBeNearDuplicates(QStringView existing, QStringView incoming)
{
    const qsizetype incomingCount = nonWhiteScalars(incoming, incoming.size());
    if (incomingCount < 60)
        return false;
    const auto limit = qsizetype(double(incomingCount) / 0.9);
    return nonWhiteScalars(existing, limit) <= limit;
}

std::span<const QLatin1StringView> ownWordingPrefixes(AgentActivityLabel label)
{
    static constexpr std::array exploring{ "exploring "_L1, "explored "_L1 };
    static constexpr std::array searching{ "searching "_L1, "searched for "_L1, "explored "_L1 };
    static constexpr std::array reading{ "reading "_L1, "read "_L1 };
    static constexpr std::array editing{ "editing "_L1, "edited "_L1 };
    static constexpr std::array running{ "running "_L1, "ran "_L1, "background terminal finished with "_L1 };
    static constexpr std::array validating{ "validating "_L1, "verifying "_L1 };
    static constexpr std::array summarizing{ "summarizing "_L1 };
    switch (label) {
    case AgentActivityLabel::Exploring:
        return exploring;
    case AgentActivityLabel::Searching:
        return searching;
    case AgentActivityLabel::Reading:
        return reading;
    case AgentActivityLabel::Editing:
        return editing;
    case AgentActivityLabel::Running:
        return running;
    case AgentActivityLabel::Validating:
        return validating;
    case AgentActivityLabel::Summarizing:
        return summarizing;
    case AgentActivityLabel::Thinking:
        break;
    }
    return {};
}

enum class SummaryChange { None, Appended, Replaced };

// Merges the incoming text into `existing` in place and says how it changed it.
SummaryChange mergeSummary(const QString &incoming, QString &existing, const RunSummaryIndex *index)
{
    // The summary grows with the answer while a snapshot is about one step of it, so the tests below
    // search the summary from its end and build nothing of its size; the answers are those of
    // comparing whole texts. A snapshot found nowhere in the summary still costs one pass over it.
    const QString trimmedIncoming = incoming.trimmed();
    if (trimmedIncoming.isEmpty())
        return SummaryChange::None;
    const auto replaceWith = [&existing](const QString &text) {
        existing = text;
        return SummaryChange::Replaced;
    };
    const QStringView trimmedExisting = QStringView(existing).trimmed();
    if (trimmedExisting.isEmpty())
        return replaceWith(trimmedIncoming);
    if (beginsWithWritingDirective(trimmedExisting) && !beginsWithWritingDirective(trimmedIncoming))
        return replaceWith(trimmedIncoming);
    if (trimmedIncoming == trimmedExisting)
        return SummaryChange::None;
    if (trimmedIncoming.size() > trimmedExisting.size() && trimmedIncoming.contains(trimmedExisting))
        return replaceWith(trimmedIncoming);

    // The same text in two versions: keep the one with more line breaks, the existing on a tie.
    const auto richer = [&] {
        return PlainText::lineBreakCount(trimmedIncoming, PlainText::CrLf::OneBreak)
                > PlainText::lineBreakCount(trimmedExisting, PlainText::CrLf::OneBreak)
            ? replaceWith(trimmedIncoming)
            : SummaryChange::None;
    };
    const QString incomingKey = MessageText::lowercasedWithoutWhitespace(trimmedIncoming);
    const qsizetype incomingKeyScalars = nonWhiteScalars(incomingKey, incomingKey.size());
    if (nonWhiteScalars(trimmedExisting, incomingKeyScalars) > incomingKeyScalars) {
        // Every non-white scalar gives at least one scalar of the key, so the summary's key is longer
        // than the incoming one: it can neither equal nor lie inside it. What remains to ask is
        // whether the summary holds the incoming text, as it is or with other white space; holding
        // it as it is implies holding its key, and both answers keep the summary.
        if (index ? index->keyContains(incomingKey) : keyContains(trimmedExisting, incomingKey))
            return SummaryChange::None;
    } else {
        if (trimmedExisting.contains(trimmedIncoming))
            return SummaryChange::None;
        const QString existingKey = MessageText::lowercasedWithoutWhitespace(trimmedExisting.toString());
        if (incomingKey == existingKey)
            return richer();
        if (existingKey.contains(incomingKey))
            return SummaryChange::None;
        if (incomingKey.contains(existingKey))
            return replaceWith(trimmedIncoming);
    }
    if (couldBeNearDuplicates(trimmedExisting, trimmedIncoming)
        && MessageText::isNearDuplicateText(trimmedExisting.toString(), trimmedIncoming))
        return richer();

    const qsizetype overlap = overlapUnits(trimmedExisting, trimmedIncoming);
    if (VisibleCharacters::count(QStringView(trimmedIncoming).first(overlap)) < 24) {
        existing += existing.endsWith(u'\n') ? "\n"_L1 : "\n\n"_L1;
        existing += trimmedIncoming;
    } else {
        existing += QStringView(trimmedIncoming).sliced(overlap);
    }
    return SummaryChange::Appended;
}

} // namespace

namespace RunNarrative {

bool isToolNoiseLine(const QString &line)
{
    return isToolNoise(line, lowered(line));
}

bool isCodeLikeLine(const QString &line)
{
    return isCodeLike(line, lowered(line));
}

bool isActivityStatusLine(const QString &line)
{
    return isActivityStatus(lowered(QStringView(line).trimmed()));
}

bool isNarrationPreamble(const QString &text)
{
    const QString lowered = lower(QStringView(text).trimmed());
    if (lowered.isEmpty())
        return false;
    if (startsWithAny(lowered,
            { "let me "_L1, "now let me "_L1, "first i'll "_L1, "next i'll "_L1, "i'll "_L1, "i will "_L1, "let's "_L1,
                "good, let me "_L1, "the user "_L1, "this is likely "_L1, "i should "_L1, "i need to "_L1,
                "my plan "_L1 }))
        return true;
    if (lowered.contains(" let me "_L1))
        return true;
    if (lowered.startsWith("1."_L1))
        return lowered.contains("let me "_L1);
    return false;
}

bool isLoggableOutputLine(const QString &line)
{
    const QStringView trimmed = QStringView(line).trimmed();
    if (trimmed.isEmpty() || isToolNoise(trimmed, lowered(trimmed))
        || (trimmed.startsWith(u'{') && trimmed.endsWith(u'}')) || (trimmed.startsWith(u'[') && trimmed.endsWith(u']')))
        return false;
    if (trimmed.size() <= 220 || VisibleCharacters::count(trimmed) <= 220)
        return true;
    return containsAny(lower(trimmed), { "error"_L1, "result"_L1, "tool"_L1, "command"_L1, "failed"_L1 });
}

QStringList narrationLines(const QString &text)
{
    const QString normalized = replacingCrLf(text);
    QStringList lines;
    for (const QStringView line : PlainText::splitLines(normalized, PlainText::CrLf::OneBreak)) {
        const QStringView trimmed = line.trimmed();
        if (isNarrationLine(trimmed))
            lines.append(trimmed.toString());
    }
    return lines;
}

QString narrationText(const QString &text)
{
    const QString stripped = MessageText::stripWritingDirective(text);
    QStringList kept;
    for (const QStringView line : PlainText::splitLines(stripped, PlainText::CrLf::OneBreak)) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !isNoiseOrActivity(trimmed))
            kept.append(trimmed.toString());
    }
    return kept.join(u'\n');
}

QString cleanedStreamedText(const QString &delta)
{
    const QString normalized = replacingCrLf(delta);
    if (!normalized.contains(u'\n')) {
        const QStringView trimmed = QStringView(normalized).trimmed();
        if (!trimmed.isEmpty() && isNoiseOrActivity(trimmed))
            return {};
        return normalized;
    }
    QString cleaned;
    cleaned.reserve(normalized.size());
    bool first = true;
    for (const QStringView line : PlainText::splitLines(normalized, PlainText::CrLf::OneBreak)) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty() && isNoiseOrActivity(trimmed))
            continue;
        if (!first)
            cleaned += u'\n';
        cleaned += line;
        first = false;
    }
    return cleaned;
}

std::optional<QString> narrativeDigest(const QString &text)
{
    NarrativeDigestBuilder builder;
    return builder.digest(text);
}

void NarrativeDigestBuilder::addLine(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (!isNarrationLine(trimmed))
        return;
    if (!m_complete.isEmpty()) {
        m_complete += u'\n';
        ++m_length;
    }
    m_complete += trimmed;
    m_length += VisibleCharacters::count(trimmed);
    if (m_length > limit)
        m_final = VisibleCharacters::prefix(m_complete, limit - 1) + u'\u2026';
}

std::optional<QString> NarrativeDigestBuilder::digest(const QString &text)
{
    if (text.size() < m_seen)
        *this = NarrativeDigestBuilder();
    m_seen = text.size();
    const QStringView view(text);
    // Complete lines end at a newline character; a CR at the very end may still become CR LF.
    for (qsizetype i = m_lineStart; i < view.size() && !m_final; ++i) {
        if (!PlainText::isNewline(view[i]))
            continue;
        if (view[i] == u'\r' && i + 1 == view.size())
            break;
        addLine(view.sliced(m_lineStart, i - m_lineStart));
        if (view[i] == u'\r' && view[i + 1] == u'\n')
            ++i;
        m_lineStart = i + 1;
    }
    if (m_final)
        return m_final;

    // The unfinished last line joins a copy: it may still change.
    NarrativeDigestBuilder withLastLine;
    withLastLine.m_complete = m_complete;
    withLastLine.m_length = m_length;
    QStringView last = view.sliced(m_lineStart);
    if (last.endsWith(u'\r'))
        last.chop(1);
    withLastLine.addLine(last);
    if (withLastLine.m_final)
        return withLastLine.m_final;
    if (withLastLine.m_complete.isEmpty())
        return std::nullopt;
    return withLastLine.m_complete;
}

QString latestSentence(const QString &text)
{
    // simplified() makes every run of white space one blank and trims.
    const QString collapsed = text.simplified();
    if (collapsed.isEmpty())
        return {};
    qsizetype end = -1;
    for (const QLatin1StringView stop : { ". "_L1, "! "_L1, "? "_L1 }) {
        if (const qsizetype found = collapsed.lastIndexOf(stop); found >= 0)
            end = std::max(end, found + stop.size());
    }
    const QString candidate = end >= 0 ? collapsed.sliced(end).trimmed() : collapsed;
    if (candidate.size() <= 180 || VisibleCharacters::count(candidate) <= 180)
        return candidate;
    return VisibleCharacters::prefix(candidate, 179).trimmed() + u'\u2026';
}

QString appendingStreamedText(const QString &delta, QString existing)
{
    if (delta.isEmpty())
        return existing;
    if (existing.isEmpty())
        return delta;
    existing += delta;
    return existing;
}

qsizetype suffixPrefixOverlap(const QString &a, const QString &b)
{
    return VisibleCharacters::count(QStringView(b).first(overlapUnits(a, b)));
}

QString mergeAssistantSummary(const QString &incoming, QString existing)
{
    mergeSummary(incoming, existing, nullptr);
    return existing;
}

QString mergeAssistantSummary(const QString &incoming, QString existing, RunSummaryIndex &index)
{
    if (index.size() != existing.size())
        index.reset(existing);
    const qsizetype before = existing.size();
    switch (mergeSummary(incoming, existing, &index)) {
    case SummaryChange::None:
        break;
    case SummaryChange::Appended:
        index.append(QStringView(existing).sliced(before));
        break;
    case SummaryChange::Replaced:
        index.reset(existing);
        break;
    }
    return existing;
}

QString collapsedSummary(QString summary, RunSummaryIndex &index, bool keepTrailingWhitespace)
{
    if (index.size() != summary.size())
        index.reset(summary);
    if (index.isTrimmedAtStartWithLineFeeds() && !index.mayCollapse()) {
        // collapseRepeatedText would only trim the end.
        if (keepTrailingWhitespace)
            return summary;
        qsizetype end = summary.size();
        while (end > 0 && summary[end - 1].isSpace())
            --end;
        if (end != summary.size()) {
            summary.truncate(end);
            index.reset(summary);
        }
        return summary;
    }
    QString collapsed = MessageText::collapseRepeatedText(summary);
    if (keepTrailingWhitespace && !collapsed.isEmpty()) {
        qsizetype start = summary.size();
        while (start > 0 && summary[start - 1].isSpace())
            --start;
        collapsed += QStringView(summary).sliced(start);
    }
    index.reset(collapsed);
    return collapsed;
}

std::optional<QString> activityDisplayText(const QString &text, AgentActivityLabel label)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lowered = trimmed.toLower();
    const QString labelTitle = title(label);
    if (lowered == labelTitle.toLower())
        return labelTitle;
    if (startsWithAny(lowered, ownWordingPrefixes(label)))
        return trimmed;
    return labelTitle;
}

std::optional<QString> activityLogText(const QString &eventType, const QString &summary)
{
    const QString trimmed = summary.trimmed();
    if (trimmed.isEmpty() || isToolNoise(trimmed, lowered(trimmed)) || isCodeLike(trimmed, lowered(trimmed)))
        return std::nullopt;
    const QString kind = eventType.toLower();
    const QString lowered = trimmed.toLower();
    if (lowered == "stream event"_L1)
        return std::nullopt;
    const std::optional<AgentActivityLabel> label = inferActivityLabel(trimmed);
    if (kind == "tool"_L1) {
        // A command's wait and refusal keep their words: the label its words suggest would hide them.
        if (startsWithAny(lowered, { "waiting for approval: "_L1, "permission denied: "_L1 }))
            return trimmed;
        if (label) {
            if (auto display = activityDisplayText(trimmed, *label))
                return display;
        }
        return trimmed;
    }
    if (kind.contains("result"_L1))
        return u"Summarizing response"_s;
    if (kind.contains("error"_L1))
        return trimmed;
    if (label)
        return activityDisplayText(trimmed, *label);
    if (lowered.contains("thinking"_L1) || kind.contains("delta"_L1) || kind.contains("assistant"_L1))
        return u"Thinking"_s;
    return std::nullopt;
}

std::optional<QString> editingTargetName(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (!trimmed.startsWith("Editing "_L1))
        return std::nullopt;
    const QStringView name = trimmed.sliced(8).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name.toString();
}

void recordAssistantNarration(AgentRunRecord &record, const QString &text)
{
    const QString normalized = replacingCrLf(text);
    const bool wholeIsNarrative = TimelineText::isReasoningNarrativeText(normalized);
    QStringList candidates = narrationLines(normalized);
    if (!wholeIsNarrative)
        candidates.removeIf([](const QString &line) { return !isNarrationPreamble(line); });
    if (candidates.isEmpty())
        return;

    // A line is skipped when an assistantText entry of the log as it was, or a line added here, has
    // its key.
    const QList<AgentRunLogEntry> logged = record.logEntries;
    QSet<QString> added;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString key = TimelineText::timelineDedupKey(candidate);
        if (added.contains(key) || std::any_of(logged.cbegin(), logged.cend(), [&key](const AgentRunLogEntry &entry) {
                return entry.kind == AgentRunLogKind::AssistantText
                    && TimelineText::hasTimelineDedupKey(entry.text, key);
            }))
            continue;
        added.insert(key);
        RunLog::appendRunLogEntry(record, AgentRunLogKind::AssistantText, candidate);
    }
}

QStringList extractFilePathMentions(const QString &text)
{
    static const QRegularExpression mention(u"(?:(?:~|/)[^\\s\"']+)"_s, QRegularExpression::UseUnicodePropertiesOption);
    if (!mention.isValid())
        return {};
    QStringList paths;
    for (const QRegularExpressionMatch &match : mention.globalMatch(text)) {
        QStringView candidate = match.capturedView().trimmed();
        while (!candidate.isEmpty() && QStringView(u"`'\"").contains(candidate.front()))
            candidate = candidate.sliced(1);
        while (!candidate.isEmpty() && QStringView(u"`'\"").contains(candidate.back()))
            candidate.chop(1);
        while (!candidate.isEmpty() && QStringView(u",.;:!?)]}>").contains(candidate.back()))
            candidate.chop(1);
        if (candidate.isEmpty())
            continue;
        const QString path = PathNames::expandingTilde(candidate.toString());
        if (path.startsWith(u'/'))
            paths.append(path);
    }
    return paths;
}

} // namespace RunNarrative
