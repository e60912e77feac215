#include "viewmodel/skills/skill_list_model.h"

#include "skills/skill_icons.h"

#include <algorithm>

using namespace Qt::StringLiterals;

bool SkillListModel::isInstallable(const SkillLibraryItem &item)
{
    return (item.remoteRepository && item.remotePath) || isComputerUseSlug(item.slug);
}

void SkillListModel::setItems(const QList<SkillLibraryItem> &items)
{
    const bool sameRows = std::ranges::equal(items, m_items, {}, &SkillLibraryItem::id, &SkillLibraryItem::id);
    if (!sameRows)
        beginResetModel();
    const QList<SkillLibraryItem> previous = std::exchange(m_items, items);
    m_rows.clear();
    for (const SkillLibraryItem &item : m_items)
        m_rows.append({ SkillIcons::fallbackSymbolName(item.slug), m_enabledIDs.contains(item.id),
            m_installingIDs.contains(item.id) });
    if (!sameRows) {
        endResetModel();
        Q_EMIT countChanged();
        return;
    }
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items[row] != previous[row])
            Q_EMIT dataChanged(index(row), index(row));
    }
}

void SkillListModel::setStates(const QSet<QString> &enabledIDs, const QSet<QString> &installingIDs)
{
    m_enabledIDs = enabledIDs;
    m_installingIDs = installingIDs;
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        const bool enabled = enabledIDs.contains(m_items[row].id);
        const bool installing = installingIDs.contains(m_items[row].id);
        QList<int> changed;
        if (std::exchange(m_rows[row].isEnabled, enabled) != enabled)
            changed.append(IsEnabledRole);
        if (std::exchange(m_rows[row].isInstalling, installing) != installing)
            changed.append(IsInstallingRole);
        if (!changed.isEmpty())
            Q_EMIT dataChanged(index(row), index(row), changed);
    }
}

int SkillListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SkillListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SkillLibraryItem &item = m_items[index.row()];
    const Row &row = m_rows[index.row()];
    switch (role) {
    case ItemIdRole:
        return item.id;
    case SlugRole:
        return item.slug;
    case Qt::DisplayRole:
    case DisplayNameRole:
        return item.displayName;
    case SummaryRole:
        return item.summary;
    case IconSourceRole:
        return item.iconURL.value_or(QUrl());
    case FallbackSymbolRole:
        return row.fallbackSymbol;
    case HasSourceRole:
        return item.sourceURL.has_value();
    case IsInstallableRole:
        return isInstallable(item);
    case InstallHelpRole:
        return isInstallable(item) ? u"Install skill"_s : u"Open skill source"_s;
    case IsEnabledRole:
        return row.isEnabled;
    case IsInstallingRole:
        return row.isInstalling;
    default:
        return {};
    }
}

QHash<int, QByteArray> SkillListModel::roleNames() const
{
    return {
        { ItemIdRole, "itemId" },
        { SlugRole, "slug" },
        { DisplayNameRole, "displayName" },
        { SummaryRole, "summary" },
        { IconSourceRole, "iconSource" },
        { FallbackSymbolRole, "fallbackSymbol" },
        { HasSourceRole, "hasSource" },
        { IsInstallableRole, "isInstallable" },
        { InstallHelpRole, "installHelp" },
        { IsEnabledRole, "isEnabled" },
        { IsInstallingRole, "isInstalling" },
    };
}
