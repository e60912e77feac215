#include "model/claude_thread_summary.h"

#include "model/path_text.h"
#include "model/plain_text.h"
#include "model/text_order.h"

#include <QDir>
#include <QHash>
#include <QStringList>

#include <algorithm>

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
    return PlainText::leadingWords(openingMessage, 5);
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

QList<ClaudeThreadFolder> groupThreadFolders(QList<ClaudeThreadSummary> summaries)
{
    QList<ClaudeThreadSummary> unique;
    QHash<QString, qsizetype> indexByID;
    for (ClaudeThreadSummary &summary : summaries) {
        const auto found = indexByID.constFind(summary.id);
        if (found == indexByID.constEnd()) {
            indexByID.insert(summary.id, unique.size());
            unique.append(std::move(summary));
        } else if (summary.modifiedAt > unique[*found].modifiedAt) {
            unique[*found] = std::move(summary);
        }
    }

    QList<ClaudeThreadFolder> folders;
    QHash<QString, qsizetype> folderByPath;
    for (ClaudeThreadSummary &summary : unique) {
        auto found = folderByPath.constFind(summary.projectPath);
        if (found == folderByPath.constEnd()) {
            const QString title = PathText::lastPathComponent(summary.projectPath);
            found = folderByPath.insert(summary.projectPath, folders.size());
            folders.append(
                { summary.projectPath, title.isEmpty() ? summary.projectPath : title, summary.projectPath, {} });
        }
        folders[*found].threads.append(std::move(summary));
    }
    for (ClaudeThreadFolder &folder : folders)
        std::ranges::stable_sort(folder.threads, threadSummaryPrecedes);
    std::ranges::stable_sort(folders, threadFolderPrecedes);
    return folders;
}
