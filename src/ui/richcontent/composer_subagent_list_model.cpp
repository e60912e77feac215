#include "ui/richcontent/composer_subagent_list_model.h"

#include "model/model_names.h"
#include "ui/richcontent/composer_card_text.h"
#include "viewmodel/base/keyed_rows.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

ComposerSubagentListModel::ComposerSubagentListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void ComposerSubagentListModel::setSubagents(const QList<ActiveSubagentInfo> &subagents)
{
    QList<Row> rows;
    rows.reserve(subagents.size());
    for (const ActiveSubagentInfo &agent : subagents) {
        rows.append({ agent.id, agent.threadID.value_or(QString()), agent.displayName, agent.agentType,
            QColor::fromRgbF(
                float(agent.color.red), float(agent.color.green), float(agent.color.blue), float(agent.color.alpha)),
            agent.isBusy, agent.activityText,
            agent.isBusy && ComposerCardText::isLiveSubagentActivity(agent.activityText),
            ModelNames::displayName(agent.model).value_or(QString()), agent.agentDescription.value_or(QString()), 0 });
    }
    KeyedRows::apply(*this, m_rows, std::move(rows));
    Q_EMIT changed();
}

void ComposerSubagentListModel::setSubagentMaps(const QVariantList &subagents)
{
    m_subagentMaps = subagents;
    QList<ActiveSubagentInfo> records;
    const auto optionalText = [](const QVariantMap &map, const QString &key) -> std::optional<QString> {
        const QString value = map.value(key).toString();
        return value.isEmpty() ? std::nullopt : std::optional(value);
    };
    for (const QVariant &entry : subagents) {
        const QVariantMap map = entry.toMap();
        ActiveSubagentInfo agent;
        agent.id = map.value(u"id"_s).toString();
        agent.threadID = optionalText(map, u"threadID"_s);
        agent.displayName = map.value(u"displayName"_s).toString();
        agent.agentType = map.value(u"agentType"_s).toString();
        const QColor color(map.value(u"color"_s).toString());
        agent.color = { color.redF(), color.greenF(), color.blueF(), color.alphaF() };
        agent.isBusy = map.value(u"isBusy"_s).toBool();
        agent.activityText = map.value(u"activityText"_s).toString();
        agent.model = optionalText(map, u"model"_s);
        agent.agentDescription = optionalText(map, u"agentDescription"_s);
        records.append(agent);
    }
    setSubagents(records);
}

int ComposerSubagentListModel::completedCount() const
{
    return int(std::ranges::count_if(m_rows, [](const Row &row) { return !row.isBusy; }));
}

int ComposerSubagentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ComposerSubagentListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case SubagentIdRole:
        return row.id;
    case ThreadIdRole:
        return row.threadId;
    case DisplayNameRole:
        return row.displayName;
    case AgentTypeRole:
        return row.agentType;
    case AgentColorRole:
        return row.color;
    case IsBusyRole:
        return row.isBusy;
    case ActivityTextRole:
        return row.activityText;
    case IsLiveRole:
        return row.isLive;
    case ModelDisplayNameRole:
        return row.modelDisplayName;
    case AgentDescriptionRole:
        return row.agentDescription;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> ComposerSubagentListModel::roleNames() const
{
    return { { SubagentIdRole, "subagentId" }, { ThreadIdRole, "threadId" }, { DisplayNameRole, "displayName" },
        { AgentTypeRole, "agentType" }, { AgentColorRole, "agentColor" }, { IsBusyRole, "isBusy" },
        { ActivityTextRole, "activityText" }, { IsLiveRole, "isLive" }, { ModelDisplayNameRole, "modelDisplayName" },
        { AgentDescriptionRole, "agentDescription" }, { RevisionRole, "revision" } };
}
