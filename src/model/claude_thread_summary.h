#pragma once

#include "model/ai_provider.h"
#include "model/model_hash.h"
#include "model/raw_enum.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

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
    QString preview;
    QString latestUserPreview;
    QString latestAssistantPreview;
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
};
