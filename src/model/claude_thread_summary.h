#pragma once

#include "model/ai_provider.h"
#include "model/model_hash.h"
#include "model/raw_enum.h"
#include "model/utf8_text.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Whether a thread is a session the user started or one that such a session spawned as a
// subagent. JSON: the raw string.
enum class ClaudeThreadKind { Primary, Subagent };

template <> struct RawEnumTraits<ClaudeThreadKind> {
    static constexpr std::array<std::pair<ClaudeThreadKind, QStringView>, 2> values{ {
        { ClaudeThreadKind::Primary, u"primary" },
        { ClaudeThreadKind::Subagent, u"subagent" },
    } };
};

// One listed thread: a Claude Code or Codex session. Identified by `id`, which is unique among
// all listed threads and keys the thread's metadata entry.
struct ClaudeThreadSummary {
    QString id;
    QString sessionID; // the agent's own session id
    QString transcriptPath; // absolute
    QString projectPath; // absolute
    QString title;
    // The previews, kept as UTF-8: a listing holds them for every thread, and they are read only
    // where a view shows them.
    Utf8Text preview;
    Utf8Text latestUserPreview;
    Utf8Text latestAssistantPreview;
    QDateTime modifiedAt; // last modification of the transcript
    QDateTime lastUserMessageAt;
    QDateTime lastMessageAt;
    qint64 messageCount = 0;
    ClaudeThreadKind kind = ClaudeThreadKind::Primary;
    std::optional<QString> parentSessionID; // subagent threads only
    std::optional<QString> agentID; // subagent threads only
    AIProvider provider = AIProvider::Claude;

    bool operator==(const ClaudeThreadSummary &) const = default;
};

inline size_t qHash(const ClaudeThreadSummary &summary, size_t seed = 0)
{
    return ModelHash::fields(seed, summary.id, summary.sessionID, summary.transcriptPath, summary.projectPath,
        summary.title, summary.preview, summary.latestUserPreview, summary.latestAssistantPreview, summary.modifiedAt,
        summary.lastUserMessageAt, summary.lastMessageAt, summary.messageCount, summary.kind, summary.parentSessionID,
        summary.agentID, summary.provider);
}

// One project folder of the thread list. Identified by `id` (the listing uses the project path).
struct ClaudeThreadFolder {
    QString id;
    QString title;
    QString projectPath; // absolute
    QList<ClaudeThreadSummary> threads; // in display order

    bool operator==(const ClaudeThreadFolder &) const = default;
};

// A thread's provider: a Codex rollout under a .codex/sessions path is a Codex thread unless its
// stored provider is another route through the Codex CLI; otherwise the stored provider, else Claude.
AIProvider inferThreadProvider(const std::optional<AIProvider> &storedProvider, const QString &transcriptPath);

// The title of a thread before anyone names it: the first five words of its opening message, white
// space collapsed, followed by an ellipsis when the message goes on; empty when the message has none.
QString provisionalThreadTitle(const QString &openingMessage);

// Summaries into project folders: duplicates by id keep the later one (the first on equal dates),
// threads newest first, folders by title (case-insensitive, locale order). A list that is not shared
// has its summaries moved into the folders.
QList<ClaudeThreadFolder> groupThreadFolders(QList<ClaudeThreadSummary> summaries);

// Orderings of threads and folders; each tells whether its first argument comes before its second.
// Apply them with a stable sort.

// Folders of the thread list by title, in the user's locale with case ignored.
bool threadFolderPrecedes(const ClaudeThreadFolder &a, const ClaudeThreadFolder &b);

// Threads inside a folder: newest `modifiedAt` first; equal times keep the caller's order.
bool threadSummaryPrecedes(const ClaudeThreadSummary &a, const ClaudeThreadSummary &b);

// Threads by recent use: newest `lastUserMessageAt`, then newest `modifiedAt`, then by id.
bool recentThreadPrecedes(const ClaudeThreadSummary &a, const ClaudeThreadSummary &b);

// A run's subagent threads paired with their transcripts' creation dates: earliest first, then
// by thread id.
bool datedThreadSummaryPrecedes(
    const std::pair<ClaudeThreadSummary, QDateTime> &a, const std::pair<ClaudeThreadSummary, QDateTime> &b);
