#include "runs/collection_rules.h"

#include "runs/run_keys.h"
#include "runs/run_record_merging.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace CollectionRules {

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

QString lastPathComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

bool textPrecedes(const QString &a, const QString &b)
{
    if (isAscii(a) && isAscii(b))
        return a < b;
    // UTF-16 order differs from code-point order where surrogates meet U+E000..U+FFFF.
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

bool localizedCaseInsensitivePrecedes(const QString &a, const QString &b)
{
    // A collator is not safe to share between threads; each thread keeps its own, made for the
    // locale current when the thread first compares.
    thread_local QCollator collator = [] {
        QCollator made(QLocale::system());
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(a, b) < 0;
}

bool threadFolderPrecedes(const ClaudeThreadFolder &a, const ClaudeThreadFolder &b)
{
    return localizedCaseInsensitivePrecedes(a.title, b.title);
}

bool datedThreadSummaryPrecedes(
    const std::pair<ClaudeThreadSummary, QDateTime> &a, const std::pair<ClaudeThreadSummary, QDateTime> &b)
{
    if (a.second != b.second)
        return a.second < b.second;
    return textPrecedes(a.first.id, b.first.id);
}

bool threadSummaryPrecedes(const ClaudeThreadSummary &a, const ClaudeThreadSummary &b)
{
    return a.modifiedAt > b.modifiedAt;
}

bool recentThreadPrecedes(const ClaudeThreadSummary &a, const ClaudeThreadSummary &b)
{
    if (a.lastUserMessageAt != b.lastUserMessageAt)
        return a.lastUserMessageAt > b.lastUserMessageAt;
    if (a.modifiedAt != b.modifiedAt)
        return a.modifiedAt > b.modifiedAt;
    return textPrecedes(a.id, b.id);
}

bool editedFilePrecedes(const AgentRunEditedFile &a, const AgentRunEditedFile &b)
{
    return localizedCaseInsensitivePrecedes(a.path, b.path);
}

bool pendingSidebarThreadPrecedes(const PendingSidebarThread &a, const PendingSidebarThread &b)
{
    if (a.modifiedAt != b.modifiedAt)
        return a.modifiedAt > b.modifiedAt;
    return textPrecedes(a.id, b.id);
}

bool pendingSteerInstructionPrecedes(const PendingSteerInstruction &a, const PendingSteerInstruction &b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return a.id.toString(QUuid::WithoutBraces).toUpper() < b.id.toString(QUuid::WithoutBraces).toUpper();
}

bool presentationFallbackPrecedes(
    const ChatMessagePresentationFallbackMetadata &a, const ChatMessagePresentationFallbackMetadata &b)
{
    if (!a.timestamp || !b.timestamp)
        return a.timestamp.has_value() && !b.timestamp.has_value();
    return *a.timestamp < *b.timestamp;
}

bool agentRunRecordStartPrecedes(const AgentRunRecord &a, const AgentRunRecord &b)
{
    return a.startedAt < b.startedAt;
}

bool agentRunRecordPrecedes(const AgentRunRecord &a, const AgentRunRecord &b)
{
    const QDateTime dateA = RunRecordMerging::recordDate(a);
    const QDateTime dateB = RunRecordMerging::recordDate(b);
    if (dateA != dateB)
        return dateA < dateB;
    return textPrecedes(RunKeys::effectiveRunID(a), RunKeys::effectiveRunID(b));
}

bool lineChangePrecedes(const OrderedChange &a, const OrderedChange &b)
{
    if (a.offset != b.offset)
        return a.offset < b.offset;
    return a.order < b.order;
}

QHash<QString, QList<GitDiffLine>> inlineDiffEntriesNamed(
    const QHash<QString, QList<GitDiffLine>> &inlineDiffLinesByPath, const QString &lowercasedName)
{
    QHash<QString, QList<GitDiffLine>> kept;
    for (auto it = inlineDiffLinesByPath.cbegin(); it != inlineDiffLinesByPath.cend(); ++it) {
        if (lastPathComponent(it.key()).toLower() == lowercasedName)
            kept.insert(it.key(), it.value());
    }
    return kept;
}

} // namespace CollectionRules
