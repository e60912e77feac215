#include "viewmodel/accounts/account_card_model.h"

#include <QSet>

int AccountCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AccountCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case AccountIdRole:
        return row.id;
    case LabelRole:
        return row.label;
    case SubtitleRole:
        return row.subtitle;
    case CentreTextRole:
        return row.centreText;
    case CapsuleTextRole:
        return row.capsuleText;
    case SpokenSummaryRole:
        return row.spokenSummary;
    case EmptyWindowsTextRole:
        return row.emptyWindowsText;
    case EmailRole:
        return row.email;
    case NicknameRole:
        return row.nickname;
    case WindowsRole:
        return row.windows;
    case IsActiveRole:
        return row.isActive;
    case IsPrimaryRole:
        return row.isPrimary;
    case NeedsSignInRole:
        return row.needsSignIn;
    case IsAtLimitRole:
        return row.isAtLimit;
    }
    return {};
}

QHash<int, QByteArray> AccountCardModel::roleNames() const
{
    return { { AccountIdRole, "accountId" }, { LabelRole, "label" }, { SubtitleRole, "subtitle" },
        { CentreTextRole, "centreText" }, { CapsuleTextRole, "capsuleText" }, { SpokenSummaryRole, "spokenSummary" },
        { EmptyWindowsTextRole, "emptyWindowsText" }, { EmailRole, "email" }, { NicknameRole, "nickname" },
        { WindowsRole, "windows" }, { IsActiveRole, "isActive" }, { IsPrimaryRole, "isPrimary" },
        { NeedsSignInRole, "needsSignIn" }, { IsAtLimitRole, "isAtLimit" } };
}

void AccountCardModel::setRows(const QList<Row> &rows)
{
    QSet<QString> nextIDs;
    for (const Row &row : rows)
        nextIDs.insert(row.id);
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (!nextIDs.contains(m_rows[i].id)) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Accounts keep their order, so what is left is in order and the new ones slot in between.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i < m_rows.size() && m_rows[i].id == rows[i].id) {
            if (!(m_rows[i] == rows[i])) {
                m_rows[i] = rows[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        const auto existing = std::ranges::find(m_rows, rows[i].id, &Row::id);
        if (existing != m_rows.end()) {
            // Out of the expected order (not seen in practice): start over.
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        beginInsertRows({}, int(i), int(i));
        m_rows.insert(i, rows[i]);
        endInsertRows();
    }
}
