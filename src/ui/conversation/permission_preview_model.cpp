#include "ui/conversation/permission_preview_model.h"

#include "model/git_diff_line.h"
#include "model/path_text.h"
#include "model/run_timeline_text.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

QString verbOf(const QString &kind)
{
    if (kind == "added"_L1)
        return u"Adding"_s;
    if (kind == "deleted"_L1)
        return u"Deleting"_s;
    if (kind == "renamed"_L1)
        return u"Renaming"_s;
    return u"Editing"_s;
}

// The last component of a path, or the whole path when that is empty.
QString displayName(const QString &path)
{
    const QString name = PathText::lastPathComponent(path);
    return name.isEmpty() ? path : name;
}

QString countText(QChar sign, qint64 count)
{
    return sign + QString::number(std::max<qint64>(0, count));
}

QVariantMap displayLine(const GitDiffLine &line)
{
    QString marker = u" "_s;
    QString text = line.text;
    QString kind = u"context"_s;
    switch (line.kind.type()) {
    case GitDiffLine::KindType::Context:
        break;
    case GitDiffLine::KindType::Addition:
        marker = u"+"_s;
        kind = u"addition"_s;
        break;
    case GitDiffLine::KindType::Deletion:
        marker = u"-"_s;
        kind = u"deletion"_s;
        break;
    case GitDiffLine::KindType::OmittedContext:
        marker.clear();
        text = u"… %1 unchanged lines omitted"_s.arg(line.kind.count());
        kind = u"meta"_s;
        break;
    case GitDiffLine::KindType::Truncated:
        marker.clear();
        text = u"Diff truncated (%1 more lines)"_s.arg(line.kind.remaining());
        kind = u"meta"_s;
        break;
    }
    return { { u"lineID"_s, line.id }, { u"marker"_s, marker }, { u"text"_s, text }, { u"kind"_s, kind } };
}

} // namespace

PermissionPreviewModel::PermissionPreviewModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void PermissionPreviewModel::setPreview(const QVariantMap &preview)
{
    if (m_preview == preview)
        return;
    beginResetModel();
    m_preview = preview;
    m_files.clear();
    for (const QVariant &item : preview.value(u"items"_s).toList()) {
        const QVariantMap map = item.toMap();
        File file;
        file.id = map.value(u"id"_s).toString();
        file.verb = verbOf(map.value(u"kind"_s).toString());
        file.fileName = displayName(map.value(u"path"_s).toString());
        if (const QString original = map.value(u"originalPath"_s).toString(); !original.isEmpty())
            file.originalName = u"(from %1)"_s.arg(displayName(original));
        file.additions = map.value(u"additions"_s).toLongLong();
        file.deletions = map.value(u"deletions"_s).toLongLong();
        for (const QVariant &line : map.value(u"diffLines"_s).toList()) {
            if (const auto decoded = GitDiffLine::fromJson(QJsonObject::fromVariantMap(line.toMap())))
                file.diffLines.append(displayLine(*decoded));
        }
        m_files.append(file);
    }
    endResetModel();
    Q_EMIT previewChanged();
}

void PermissionPreviewModel::setRequestID(const QString &requestID)
{
    if (m_requestID == requestID)
        return;
    m_requestID = requestID;
    if (!requestID.isEmpty() && requestID != m_lastShownRequestID) {
        m_lastShownRequestID = requestID;
        if (!m_expanded.isEmpty()) {
            m_expanded.clear();
            if (!m_files.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(m_files.size()) - 1), { IsExpandedRole, DiffLinesRole });
            Q_EMIT openDiffsChanged();
        }
    }
    Q_EMIT requestIDChanged();
}

QString PermissionPreviewModel::filesText() const
{
    return RunTimelineText::filesChangedText(m_preview.value(u"files"_s).toLongLong());
}

QString PermissionPreviewModel::additionsText() const
{
    return countText(u'+', m_preview.value(u"additions"_s).toLongLong());
}

QString PermissionPreviewModel::deletionsText() const
{
    return countText(u'-', m_preview.value(u"deletions"_s).toLongLong());
}

void PermissionPreviewModel::toggle(const QString &fileID)
{
    for (int row = 0; row < m_files.size(); ++row) {
        if (m_files[row].id != fileID || m_files[row].diffLines.isEmpty())
            continue;
        const bool wasOpen = hasOpenDiff();
        if (!m_expanded.remove(fileID))
            m_expanded.insert(fileID);
        Q_EMIT dataChanged(index(row), index(row), { IsExpandedRole, DiffLinesRole });
        if (hasOpenDiff() != wasOpen)
            Q_EMIT openDiffsChanged();
        return;
    }
}

double PermissionPreviewModel::diffHeight(qsizetype lineCount, double maximum)
{
    constexpr double line = 18;
    const double natural = std::min(320.0, std::max(90.0, line * double(lineCount)));
    return std::max(std::min(natural, 3 * line), std::min(natural, maximum));
}

void PermissionPreviewModel::setMaximumDiffHeight(double height)
{
    if (height == m_maximumDiffHeight)
        return;
    m_maximumDiffHeight = height;
    if (!m_files.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_files.size()) - 1), { DiffHeightRole });
    Q_EMIT maximumDiffHeightChanged();
}

int PermissionPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant PermissionPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const File &file = m_files[index.row()];
    const bool expanded = m_expanded.contains(file.id);
    switch (role) {
    case FileIDRole:
        return file.id;
    case VerbRole:
        return file.verb;
    case FileNameRole:
        return file.fileName;
    case OriginalNameRole:
        return file.originalName;
    case AdditionsTextRole:
        return countText(u'+', file.additions);
    case DeletionsTextRole:
        return countText(u'-', file.deletions);
    case HasDiffRole:
        return !file.diffLines.isEmpty();
    case IsExpandedRole:
        return expanded;
    case DiffHeightRole:
        return diffHeight(file.diffLines.size(), m_maximumDiffHeight);
    case DiffLinesRole:
        return expanded ? file.diffLines : QVariantList();
    }
    return {};
}

QHash<int, QByteArray> PermissionPreviewModel::roleNames() const
{
    return {
        { FileIDRole, "fileID" },
        { VerbRole, "verb" },
        { FileNameRole, "fileName" },
        { OriginalNameRole, "originalName" },
        { AdditionsTextRole, "additionsText" },
        { DeletionsTextRole, "deletionsText" },
        { HasDiffRole, "hasDiff" },
        { IsExpandedRole, "isExpanded" },
        { DiffHeightRole, "diffHeight" },
        { DiffLinesRole, "diffLines" },
    };
}
