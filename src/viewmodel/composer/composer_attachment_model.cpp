#include "viewmodel/composer/composer_attachment_model.h"

#include "viewmodel/base/keyed_rows.h"

ComposerAttachmentModel::ComposerAttachmentModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void ComposerAttachmentModel::setRows(QList<ComposerAttachmentRow> rows)
{
    const qsizetype before = m_rows.size();
    KeyedRows::apply(*this, m_rows, std::move(rows));
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

int ComposerAttachmentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ComposerAttachmentModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ComposerAttachmentRow &row = m_rows.at(index.row());
    switch (role) {
    case AttachmentIdRole:
        return row.id;
    case PathRole:
        return row.path;
    case FileNameRole:
        return row.fileName;
    case FileUrlRole:
        return row.fileUrl;
    case IsImageRole:
        return row.isImage;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> ComposerAttachmentModel::roleNames() const
{
    return {
        { AttachmentIdRole, "attachmentId" },
        { PathRole, "path" },
        { FileNameRole, "fileName" },
        { FileUrlRole, "fileUrl" },
        { IsImageRole, "isImage" },
        { RevisionRole, "revision" },
    };
}
