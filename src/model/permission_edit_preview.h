#pragma once

#include "model/agent_run_record.h"
#include "model/git_diff_line.h"
#include "model/model_hash.h"
#include "model/raw_enum.h"

#include <QList>
#include <QString>

#include <optional>

// How one file would change under a permission prompt.
enum class PermissionEditPreviewChangeKind {
    Edited, // an existing file is modified
    Added, // a new file is created
    Deleted, // an existing file is removed
    Renamed, // moved to a new path, possibly also modified
};

template <> struct RawEnumTraits<PermissionEditPreviewChangeKind> {
    static constexpr std::array<std::pair<PermissionEditPreviewChangeKind, QStringView>, 4> values{ {
        { PermissionEditPreviewChangeKind::Edited, u"edited" },
        { PermissionEditPreviewChangeKind::Added, u"added" },
        { PermissionEditPreviewChangeKind::Deleted, u"deleted" },
        { PermissionEditPreviewChangeKind::Renamed, u"renamed" },
    } };
};

// One file of a preview. Identified by `id` within its preview.
struct PermissionEditPreviewFile {
    QString id;
    QString path; // after the change
    std::optional<QString> originalPath; // before a rename; absent otherwise
    PermissionEditPreviewChangeKind kind = PermissionEditPreviewChangeKind::Edited;
    qint64 additions = 0;
    qint64 deletions = 0;
    QList<GitDiffLine> diffLines; // in display order

    bool operator==(const PermissionEditPreviewFile &) const = default;
};

// Which files a permission prompt would change, how, and by how many lines.
struct PermissionEditPreview {
    AgentRunSummary summary;
    QList<PermissionEditPreviewFile> files; // in display order

    bool operator==(const PermissionEditPreview &) const = default;
};

inline size_t qHash(const PermissionEditPreviewFile &file, size_t seed = 0)
{
    return ModelHash::fields(seed, file.id, file.path, file.originalPath, rawValue(file.kind), file.additions,
        file.deletions, file.diffLines);
}

inline size_t qHash(const PermissionEditPreview &preview, size_t seed = 0)
{
    return ModelHash::fields(seed, preview.summary, preview.files);
}
