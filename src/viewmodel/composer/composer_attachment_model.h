#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// One attached file of the composer.
struct ComposerAttachmentRow {
    QString id; // the attachment's id, upper-case UUID text
    QString path; // the preserved copy in the attachment store
    QString fileName; // its last path component
    QUrl fileUrl;
    bool isImage = false; // by its name: the chip shows its picture
    int revision = 0;

    bool operator==(const ComposerAttachmentRow &) const = default;
};

// The composer's attachments in the order they were added (vm.composerInput.attachments).
//
// Roles (QML names): attachmentId, path, fileName, fileUrl, isImage, revision.
class ComposerAttachmentModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { AttachmentIdRole = Qt::UserRole + 1, PathRole, FileNameRole, FileUrlRole, IsImageRole, RevisionRole };
    Q_ENUM(Role)

    explicit ComposerAttachmentModel(QObject *parent = nullptr);

    void setRows(QList<ComposerAttachmentRow> rows);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    QList<ComposerAttachmentRow> m_rows;
};
