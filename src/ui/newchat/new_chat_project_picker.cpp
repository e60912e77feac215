#include "ui/newchat/new_chat_project_picker.h"

#include "model/text_order.h"
#include "model/visible_characters.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace NewChatProjectPicker {

namespace {

// The later of two dates, an invalid one counting as absent.
std::optional<QDateTime> later(const std::optional<QDateTime> &a, const QDateTime &b)
{
    if (!b.isValid())
        return a;
    if (!a || b > *a)
        return b;
    return a;
}

// Spaces, tabs and the other space separators; line breaks are not trimmed.
bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedOfSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start]))
        ++start;
    while (end > start && isHorizontalSpace(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

qsizetype indexOfID(const QList<Entry> &entries, const std::optional<QString> &id)
{
    if (!id)
        return -1;
    const auto found = std::ranges::find_if(entries, [&](const Entry &entry) { return entry.id() == *id; });
    return found == entries.end() ? -1 : found - entries.begin();
}

bool isWordCharacter(QStringView character)
{
    const char32_t first = QStringView(character).toUcs4().value(0);
    return QChar::isLetterOrNumber(first);
}

} // namespace

bool ranksBefore(const Entry &a, const Entry &b)
{
    if (a.lastActiveAt && b.lastActiveAt)
        return *a.lastActiveAt > *b.lastActiveAt;
    if (a.lastActiveAt != b.lastActiveAt)
        return a.lastActiveAt.has_value();
    return localizedStandardPrecedes(a.folder.title, b.folder.title);
}

QList<Entry> rankedEntries(const QList<ClaudeThreadFolder> &folders)
{
    QList<Entry> entries;
    entries.reserve(folders.size());
    for (const ClaudeThreadFolder &folder : folders) {
        std::optional<QDateTime> lastActiveAt;
        for (const ClaudeThreadSummary &thread : folder.threads)
            lastActiveAt = later(later(lastActiveAt, thread.modifiedAt), thread.lastMessageAt);
        entries.append(Entry{ folder, lastActiveAt });
    }
    std::ranges::stable_sort(entries, ranksBefore);
    return entries;
}

QList<Entry> filteredEntries(const QList<Entry> &ranked, const QString &query)
{
    const QString needle = trimmedOfSpaces(query);
    if (needle.isEmpty())
        return ranked;
    QList<Entry> kept;
    for (const Entry &entry : ranked) {
        if (entry.folder.title.contains(needle, Qt::CaseInsensitive)
            || entry.folder.projectPath.contains(needle, Qt::CaseInsensitive))
            kept.append(entry);
    }
    return kept;
}

std::optional<QString> initialHighlight(const QList<Entry> &ranked, const std::optional<QString> &selectedProjectPath)
{
    if (selectedProjectPath) {
        for (const Entry &entry : ranked) {
            if (entry.folder.projectPath == *selectedProjectPath)
                return entry.id();
        }
    }
    if (ranked.isEmpty())
        return std::nullopt;
    return ranked.first().id();
}

std::optional<QString> movedHighlight(
    const QList<Entry> &filtered, const std::optional<QString> &highlightedID, int delta)
{
    const qsizetype count = filtered.size();
    if (count == 0)
        return std::nullopt;
    qsizetype position = indexOfID(filtered, highlightedID);
    if (position < 0)
        position = delta < 1 ? count : -1;
    return filtered.at(std::clamp<qsizetype>(position + delta, 0, count - 1)).id();
}

std::optional<Entry> entryForReturn(const QList<Entry> &filtered, const std::optional<QString> &highlightedID)
{
    const qsizetype position = indexOfID(filtered, highlightedID);
    if (position >= 0)
        return filtered.at(position);
    if (filtered.isEmpty())
        return std::nullopt;
    return filtered.first();
}

QString displayTitle(const QString &folderTitle)
{
    return folderTitle == u"/"_s ? u"Root"_s : folderTitle;
}

QString monogram(const QString &shownTitle)
{
    QString initials;
    int words = 0;
    bool inWord = false;
    VisibleCharacters::forEach(shownTitle, [&](QStringView character) {
        const bool wordCharacter = isWordCharacter(character);
        if (wordCharacter && !inWord) {
            initials += character;
            ++words;
        }
        inWord = wordCharacter;
        return words < 2;
    });
    return initials.isEmpty() ? u"•"_s : initials.toUpper();
}

double monogramPointSize(const QString &monogram)
{
    return VisibleCharacters::count(monogram) >= 2 ? 11 : 12.5;
}

QString relativeAge(const QDateTime &date, const QDateTime &now)
{
    if (!date.isValid() || !now.isValid())
        return u"now"_s;
    const qint64 seconds = date.secsTo(now);
    if (seconds < 60)
        return u"now"_s;
    if (seconds < 3'600)
        return QString::number(seconds / 60) + u'm';
    if (seconds < 86'400)
        return QString::number(seconds / 3'600) + u'h';
    if (seconds < 604'800)
        return QString::number(seconds / 86'400) + u'd';
    if (seconds < 2'592'000)
        return QString::number(seconds / 604'800) + u'w';
    return QLocale().toString(date.toLocalTime().date(), u"MMM d"_s);
}

Placement placement(double capsuleTop, double capsuleBottom, double windowHeight, double chromeHeight,
    double listHeight, double topEdge, double gap, double margin)
{
    const double below = windowHeight - margin - capsuleBottom - gap;
    const double above = capsuleTop - gap - std::max(margin, topEdge);
    const double wanted = chromeHeight + listHeight;
    if (wanted <= below)
        return { false, listHeight };
    if (wanted <= above)
        return { true, listHeight };
    const bool upward = above > below;
    return { upward, std::clamp((upward ? above : below) - chromeHeight, 0.0, listHeight) };
}

} // namespace NewChatProjectPicker
