#include "model/run_log.h"

#include "model/path_text.h"
#include "model/timeline_text.h"
#include "model/uuid_text.h"

#include <QCollator>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isMarker(const AgentRunLogEntry &entry)
{
    return entry.kind == AgentRunLogKind::Info && entry.text == RunLog::truncationMarker;
}

// The oldest lines the bounds drop first.
bool isExpendable(const AgentRunLogEntry &entry)
{
    return entry.kind == AgentRunLogKind::Info || entry.kind == AgentRunLogKind::Stdout;
}

AgentRunLogEntry newEntry(AgentRunLogKind kind, QString text, std::optional<QString> detail)
{
    return AgentRunLogEntry{ .id = UuidText::random(),
        .timestamp = QDateTime::currentDateTimeUtc(),
        .kind = kind,
        .text = std::move(text),
        .detailText = std::move(detail) };
}

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

qsizetype entryBytes(const AgentRunLogEntry &entry)
{
    return utf8Length(entry.text) + (entry.detailText ? utf8Length(*entry.detailText) : 0);
}

// Drops the oldest expendable entries, then the oldest of any kind, until at most `limit` remain.
// Returns whether anything was dropped.
bool boundCount(QList<AgentRunLogEntry> &entries)
{
    const qsizetype excess = entries.size() - RunLog::entryLimit;
    if (excess <= 0)
        return false;
    qsizetype expendableLeft = excess;
    entries.removeIf([&](const AgentRunLogEntry &entry) {
        if (expendableLeft > 0 && isExpendable(entry)) {
            --expendableLeft;
            return true;
        }
        return false;
    });
    if (expendableLeft > 0)
        entries.remove(0, expendableLeft);
    return true;
}

// Keeps the UTF-8 size of all texts within the limit: first without the oldest expendable entries,
// then without the oldest of any kind, keeping at least one. Returns whether anything was dropped.
bool boundText(QList<AgentRunLogEntry> &entries)
{
    // Each UTF-16 unit takes one to three UTF-8 bytes, so most calls need no exact count.
    qsizetype units = 0;
    for (const AgentRunLogEntry &entry : std::as_const(entries))
        units += entry.text.size() + (entry.detailText ? entry.detailText->size() : 0);
    if (units * 3 <= RunLog::textByteLimit)
        return false;

    QList<qsizetype> sizes;
    sizes.reserve(entries.size());
    qsizetype total = 0;
    for (const AgentRunLogEntry &entry : std::as_const(entries)) {
        sizes.append(entryBytes(entry));
        total += sizes.constLast();
    }
    if (total <= RunLog::textByteLimit)
        return false;

    QList<bool> dropped(entries.size(), false);
    for (qsizetype i = 0; i < entries.size() && total > RunLog::textByteLimit; ++i) {
        if (isExpendable(entries[i])) {
            dropped[i] = true;
            total -= sizes[i];
        }
    }
    qsizetype remaining = std::count(dropped.cbegin(), dropped.cend(), false);
    for (qsizetype i = 0; i < entries.size() && total > RunLog::textByteLimit && remaining >= 2; ++i) {
        if (!dropped[i]) {
            dropped[i] = true;
            total -= sizes[i];
            --remaining;
        }
    }
    qsizetype index = 0;
    entries.removeIf([&](const AgentRunLogEntry &) { return dropped[index++]; });
    return true;
}

} // namespace

namespace RunLog {

void appendRunLogEntry(
    AgentRunRecord &record, AgentRunLogKind kind, const QString &text, const std::optional<QString> &detailText)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    std::optional<QString> detail;
    if (detailText) {
        if (QString trimmedDetail = detailText->trimmed(); !trimmedDetail.isEmpty())
            detail = std::move(trimmedDetail);
    }

    // The checks look past the truncation marker, and a rejected entry leaves the log as it was.
    QList<AgentRunLogEntry> &entries = record.logEntries;
    if (kind == AgentRunLogKind::Milestone) {
        const QString key = TimelineText::timelineDedupKey(trimmed);
        for (const AgentRunLogEntry &entry : std::as_const(entries)) {
            if (entry.kind == AgentRunLogKind::Milestone && TimelineText::hasTimelineDedupKey(entry.text, key))
                return;
        }
    }
    const auto last = std::find_if(entries.crbegin(), entries.crend(), [](const auto &e) { return !isMarker(e); });
    if (last != entries.crend() && last->kind == kind && last->text == trimmed)
        return;

    entries.removeIf(isMarker);
    entries.append(newEntry(kind, std::move(trimmed), std::move(detail)));
    if (boundCount(entries))
        record.isLogTruncated = true;
    if (boundText(entries))
        record.isLogTruncated = true;
    if (record.isLogTruncated)
        entries.append(newEntry(AgentRunLogKind::Info, truncationMarker, std::nullopt));
}

void settleRunLogEntry(
    AgentRunRecord &record, const QString &entryID, const QString &text, const std::optional<QString> &detailText)
{
    QList<AgentRunLogEntry> &entries = record.logEntries;
    entries.removeIf([&](const AgentRunLogEntry &entry) { return entry.id == entryID; });
    const auto lastEntry = [&]() -> AgentRunLogEntry * {
        const auto last = std::find_if(entries.rbegin(), entries.rend(), [](const auto &e) { return !isMarker(e); });
        return last == entries.rend() ? nullptr : &*last;
    };
    const AgentRunLogEntry *before = lastEntry();
    const QString beforeID = before ? before->id : QString();
    appendRunLogEntry(record, AgentRunLogKind::Milestone, text, detailText);
    if (AgentRunLogEntry *appended = lastEntry(); appended && appended->id != beforeID)
        appended->id = entryID;
}

std::optional<EditedLogLine> parseEditedLogLine(const QString &text)
{
    static const QRegularExpression edited(
        u"^Edited\\s+(.+?)\\s+\\+([0-9]+)\\s+-([0-9]+)$"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = edited.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString path = match.captured(1).trimmed();
    bool additionsFit = false;
    bool deletionsFit = false;
    const qint64 additions = match.capturedView(2).toLongLong(&additionsFit);
    const qint64 deletions = match.capturedView(3).toLongLong(&deletionsFit);
    if (path.isEmpty() || !additionsFit || !deletionsFit)
        return std::nullopt;
    return EditedLogLine{ path, additions, deletions };
}

QString editedLogLine(const QString &path, qint64 additions, qint64 deletions)
{
    const QString name = PathText::lastPathComponent(path);
    // One multi-argument arg(), so a "%2" inside a file name is never replaced.
    return u"Edited %1 +%2 -%3"_s.arg(
        name.isEmpty() ? path : name, QString::number(additions), QString::number(deletions));
}

QList<AgentRunEditedFile> editedFilesFromLog(const QList<AgentRunLogEntry> &entries)
{
    QHash<QString, AgentRunEditedFile> byKey;
    for (const AgentRunLogEntry &entry : entries) {
        const auto line = parseEditedLogLine(entry.text.trimmed());
        if (!line)
            continue;
        const QString key = line->path.toLower();
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            it = byKey.insert(key, AgentRunEditedFile{ line->path, line->additions, line->deletions, false });
        } else {
            it->additions = std::max(it->additions, line->additions);
            it->deletions = std::max(it->deletions, line->deletions);
        }
        it->tooLargeToRenderInline = it->additions + it->deletions > inlineRenderLimit;
    }
    QList<AgentRunEditedFile> files = byKey.values();
    sortEditedFiles(files);
    return files;
}

QSet<QString> editedPathKeysFromLog(const QList<AgentRunLogEntry> &entries)
{
    QSet<QString> keys;
    const auto addPath = [&keys](const QString &path) {
        keys.insert(path.toLower());
        keys.insert(PathText::lastPathComponent(path).toLower());
    };
    for (const AgentRunLogEntry &entry : entries) {
        const QString trimmed = entry.text.trimmed();
        if (const auto line = parseEditedLogLine(trimmed)) {
            addPath(line->path);
        } else if (trimmed.startsWith("Editing "_L1)) {
            if (const QString rest = trimmed.sliced(8).trimmed(); !rest.isEmpty())
                addPath(rest);
        }
    }
    return keys;
}

void insertEditedFilesKeepingExisting(
    const QList<std::pair<QString, AgentRunEditedFile>> &files, QHash<QString, AgentRunEditedFile> &map)
{
    for (const auto &[key, file] : files) {
        if (!map.contains(key))
            map.insert(key, file);
    }
}

void sortEditedFiles(QList<AgentRunEditedFile> &files)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(files.begin(), files.end(),
        [&collator](const auto &a, const auto &b) { return collator.compare(a.path, b.path) < 0; });
}

} // namespace RunLog
