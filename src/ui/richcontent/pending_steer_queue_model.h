#pragma once

#include "model/pending_steer_instruction.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The steer-queue card's rows: one per queued steer instruction, in the order given, keyed by its
// id (two instructions with the same prompt are two rows). Set from the records (setInstructions) or
// from QML with the maps the view model gives ("id", "prompt"). Roles: instructionId (the id in
// upper case, as every row action passes it), prompt, revision.
class PendingSteerQueueModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList instructions READ instructionMaps WRITE setInstructionMaps NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    enum Role { InstructionIdRole = Qt::UserRole + 1, PromptRole, RevisionRole };

    struct Row {
        QString id;
        QString prompt;
        int revision = 0;
        bool operator==(const Row &) const = default;
    };

    explicit PendingSteerQueueModel(QObject *parent = nullptr);

    void setInstructions(const QList<PendingSteerInstruction> &instructions);
    // The maps last given from QML.
    QVariantList instructionMaps() const { return m_instructionMaps; }
    void setInstructionMaps(const QVariantList &instructions);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void changed();

private:
    friend struct KeyedRows;
    QVariantList m_instructionMaps;
    QList<Row> m_rows;
};
