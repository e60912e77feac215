#include "ui/richcontent/pending_steer_queue_model.h"

#include "model/uuid_text.h"
#include "viewmodel/base/keyed_rows.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

PendingSteerQueueModel::PendingSteerQueueModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void PendingSteerQueueModel::setInstructions(const QList<PendingSteerInstruction> &instructions)
{
    QList<Row> rows;
    rows.reserve(instructions.size());
    for (const PendingSteerInstruction &instruction : instructions)
        rows.append({ UuidText::text(instruction.id), instruction.prompt, 0 });
    KeyedRows::apply(*this, m_rows, std::move(rows));
    Q_EMIT changed();
}

void PendingSteerQueueModel::setInstructionMaps(const QVariantList &instructions)
{
    m_instructionMaps = instructions;
    QList<PendingSteerInstruction> records;
    for (const QVariant &entry : instructions) {
        const QVariantMap map = entry.toMap();
        records.append({ QUuid::fromString(map.value(u"id"_s).toString()), map.value(u"prompt"_s).toString(),
            map.value(u"createdAt"_s).toDateTime() });
    }
    setInstructions(records);
}

int PendingSteerQueueModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PendingSteerQueueModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case InstructionIdRole:
        return row.id;
    case PromptRole:
        return row.prompt;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> PendingSteerQueueModel::roleNames() const
{
    return { { InstructionIdRole, "instructionId" }, { PromptRole, "prompt" }, { RevisionRole, "revision" } };
}
