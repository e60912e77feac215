#include "viewmodel/window/open_terminal_model.h"

#include <QVariant>

void OpenTerminalModel::open(const QString &contextKey, const QString &projectPath)
{
    if (contextKey.isEmpty() || contains(contextKey))
        return;
    const int row = count();
    beginInsertRows({}, row, row);
    m_rows.append({ contextKey, projectPath,
        new DockTerminalViewModel(projectPath.isEmpty() ? std::nullopt : std::optional<QString>(projectPath), this) });
    endInsertRows();
    Q_EMIT countChanged();
}

bool OpenTerminalModel::close(const QString &contextKey)
{
    const int row = rowOf(contextKey);
    if (row < 0)
        return false;
    removeRow(row);
    return true;
}

bool OpenTerminalModel::closeProjects(const QSet<QString> &projectPaths)
{
    bool closed = false;
    for (int row = count() - 1; row >= 0; --row) {
        const QString &project = m_rows[row].projectPath;
        if (!project.isEmpty() && projectPaths.contains(project)) {
            removeRow(row);
            closed = true;
        }
    }
    return closed;
}

bool OpenTerminalModel::closeAll()
{
    if (m_rows.isEmpty())
        return false;
    beginRemoveRows({}, 0, count() - 1);
    const QList<Row> rows = std::exchange(m_rows, {});
    endRemoveRows();
    for (const Row &row : rows)
        row.terminal->deleteLater();
    Q_EMIT countChanged();
    return true;
}

int OpenTerminalModel::rowOf(const QString &contextKey) const
{
    for (int row = 0; row < count(); ++row) {
        if (m_rows[row].contextKey == contextKey)
            return row;
    }
    return -1;
}

void OpenTerminalModel::removeRow(int row)
{
    beginRemoveRows({}, row, row);
    DockTerminalViewModel *terminal = m_rows.takeAt(row).terminal;
    endRemoveRows();
    // The row's dock goes with the row; its terminal after it, once nothing binds to it.
    terminal->deleteLater();
    Q_EMIT countChanged();
}

int OpenTerminalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant OpenTerminalModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case ContextKeyRole:
        return row.contextKey;
    case ProjectPathRole:
        return row.projectPath;
    case TerminalRole:
        return QVariant::fromValue(row.terminal);
    default:
        return {};
    }
}

QHash<int, QByteArray> OpenTerminalModel::roleNames() const
{
    return { { ContextKeyRole, "contextKey" }, { ProjectPathRole, "projectPath" }, { TerminalRole, "terminal" } };
}
