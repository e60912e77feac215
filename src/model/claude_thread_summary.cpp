#include "model/claude_thread_summary.h"

#include "model/path_text.h"
#include "model/plain_text.h"
#include "model/text_order.h"

#include <QDir>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

AIProvider inferThreadProvider(const std::optional<AIProvider> &storedProvider, const QString &transcriptPath)
{
    const QStringList components = QDir::cleanPath(transcriptPath).toLower().split(u'/', Qt::SkipEmptyParts);
    const bool isCodexRollout = !components.isEmpty() && components.last().startsWith("rollout-"_L1)
        && components.contains(".codex"_L1) && components.contains("sessions"_L1);
    if (isCodexRollout)
        return storedProvider && usesCodexCLI(*storedProvider) ? *storedProvider : AIProvider::Codex;
    return storedProvider.value_or(AIProvider::Claude);
}

QString provisionalThreadTitle(const QString &openingMessage)
{
    constexpr qsizetype wordCount = 5;
    const QString title = PlainText::leadingWords(openingMessage, wordCount);
    // A message with more words than the title keeps ends in an ellipsis, so the title reads as cut.
    const bool isCut = PlainText::leadingWords(openingMessage, wordCount + 1).size() > title.size();
    return isCut ? title + u'\u2026' : title;
}

bool threadFolderPrecedes(const ClaudeThreadFolder &a, const ClaudeThreadFolder &b)
{
    return localizedCaseInsensitivePrecedes(a.title, b.title);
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

bool datedThreadSummaryPrecedes(
    const std::pair<ClaudeThreadSummary, QDateTime> &a, const std::pair<ClaudeThreadSummary, QDateTime> &b)
{
    if (a.second != b.second)
        return a.second < b.second;
    return textPrecedes(a.first.id, b.first.id);
}

namespace {

// A thread's place in its folder: newest first. The instant is worked out once per thread where
// its date is a valid UTC one (every listed date is); any other date is ordered by QDateTime.
struct DatedThread {
    qint64 msecs = 0;
    bool keyed = false;
    qsizetype index = 0; // into the summaries
};

} // namespace

QList<ClaudeThreadFolder> groupThreadFolders(QList<ClaudeThreadSummary> summaries)
{
    // Read without detaching: a shared list is copied only summary by summary, into the folders.
    const QList<ClaudeThreadSummary> &all = std::as_const(summaries);
    const qsizetype count = all.size();

    // The summary each id keeps, in the order the ids first appear.
    std::vector<qsizetype> kept;
    kept.reserve(size_t(count));
    {
        QHash<QStringView, qsizetype> keptByID; // into kept
        keptByID.reserve(count);
        for (qsizetype index = 0; index < count; ++index) {
            const auto found = keptByID.constFind(all[index].id);
            if (found == keptByID.constEnd()) {
                keptByID.insert(all[index].id, qsizetype(kept.size()));
                kept.push_back(index);
            } else if (all[index].modifiedAt > all[kept[size_t(*found)]].modifiedAt) {
                kept[size_t(*found)] = index;
            }
        }
    }

    // The folders in the order their first thread appears; a listing gives each folder's threads
    // one after another, so the folder of the thread before is tried first.
    QList<ClaudeThreadFolder> folders;
    std::vector<std::vector<DatedThread>> threads; // of each folder
    {
        QHash<QStringView, qsizetype> folderByPath;
        qsizetype current = -1;
        for (const qsizetype index : kept) {
            const ClaudeThreadSummary &summary = all[index];
            if (current < 0 || folders[current].projectPath != summary.projectPath) {
                auto found = folderByPath.constFind(summary.projectPath);
                if (found == folderByPath.constEnd()) {
                    const QString title = PathText::lastPathComponent(summary.projectPath);
                    found = folderByPath.insert(summary.projectPath, folders.size());
                    folders.append({ summary.projectPath, title.isEmpty() ? summary.projectPath : title,
                        summary.projectPath, {} });
                    threads.emplace_back();
                }
                current = *found;
            }
            const QDateTime &date = summary.modifiedAt;
            const bool keyed = date.timeSpec() == Qt::UTC && date.isValid();
            threads[size_t(current)].push_back({ keyed ? date.toMSecsSinceEpoch() : 0, keyed, index });
        }
    }

    const auto newer = [&](const DatedThread &a, const DatedThread &b) {
        if (a.keyed && b.keyed)
            return a.msecs > b.msecs;
        return threadSummaryPrecedes(all[a.index], all[b.index]);
    };
    // Each summary goes to its folder once: moved when the list is not shared, else copied.
    ClaudeThreadSummary *const movable = summaries.isDetached() ? summaries.data() : nullptr;
    for (qsizetype folder = 0; folder < folders.size(); ++folder) {
        std::vector<DatedThread> &dated = threads[size_t(folder)];
        std::ranges::stable_sort(dated, newer);
        QList<ClaudeThreadSummary> &into = folders[folder].threads;
        into.reserve(qsizetype(dated.size()));
        for (const DatedThread &thread : dated)
            into.append(movable ? std::move(movable[thread.index]) : all[thread.index]);
    }
    std::ranges::stable_sort(folders, threadFolderPrecedes);
    return folders;
}
