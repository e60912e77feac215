#include "ui/newchat/new_chat_project_picker_model.h"

#include "model/path_text.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using NewChatProjectPicker::Entry;

NewChatProjectPickerModel::NewChatProjectPickerModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void NewChatProjectPickerModel::present(const QList<ClaudeThreadFolder> &folders,
    const std::optional<QString> &selectedProjectPath, ReasoningEnergyTint tint, const QDateTime &now)
{
    m_keyboardScrollTarget.reset();
    const bool queryWasSet = !m_query.isEmpty();
    m_query.clear();
    update(folders, selectedProjectPath, tint, now);
    if (queryWasSet)
        Q_EMIT queryChanged();
    // Appearing highlights without scrolling the list.
    setHighlight(NewChatProjectPicker::initialHighlight(m_ranked, m_selectedProjectPath), false);
}

void NewChatProjectPickerModel::update(const QList<ClaudeThreadFolder> &folders,
    const std::optional<QString> &selectedProjectPath, ReasoningEnergyTint tint, const QDateTime &now)
{
    m_ranked = NewChatProjectPicker::rankedEntries(folders);
    m_selectedProjectPath = selectedProjectPath;
    m_now = now;
    m_home = QDir::homePath();
    m_missingPaths.clear();
    for (const NewChatProjectPicker::Entry &entry : std::as_const(m_ranked)) {
        if (!QFileInfo(entry.folder.projectPath).isDir())
            m_missingPaths.insert(entry.folder.projectPath);
    }
    setRows(filtered());
    if (tint != m_tint) {
        m_tint = tint;
        Q_EMIT tintChanged();
    }
    Q_EMIT highlightChanged();
}

void NewChatProjectPickerModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    const QList<Entry> entries = filtered();
    setRows(entries);
    Q_EMIT queryChanged();
    const std::optional<QString> first = entries.isEmpty() ? std::nullopt : std::optional(entries.first().id());
    setHighlight(first, false);
    setKeyboardScrollTarget(first);
}

int NewChatProjectPickerModel::highlightedRow() const
{
    return rowOf(m_highlightedID);
}

QString NewChatProjectPickerModel::noMatchText() const
{
    return tr("No projects match “%1”").arg(m_query);
}

bool NewChatProjectPickerModel::moveHighlight(int delta)
{
    if (const std::optional<QString> moved = NewChatProjectPicker::movedHighlight(filtered(), m_highlightedID, delta)) {
        setHighlight(moved, true);
        setKeyboardScrollTarget(moved);
    }
    return true;
}

void NewChatProjectPickerModel::selectHighlightedEntry()
{
    if (const std::optional<Entry> entry = NewChatProjectPicker::entryForReturn(filtered(), m_highlightedID))
        Q_EMIT folderChosen(entry->folder);
}

void NewChatProjectPickerModel::hoverRow(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).entry.id() == m_highlightedID)
        return;
    setHighlight(m_rows.at(row).entry.id(), false);
}

void NewChatProjectPickerModel::chooseRow(int row)
{
    if (row >= 0 && row < m_rows.size())
        Q_EMIT folderChosen(m_rows.at(row).entry.folder);
}

int NewChatProjectPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NewChatProjectPickerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case EntryIDRole:
        return row.entry.id();
    case TitleRole:
        return row.title;
    case PathRole:
        return row.path;
    case FullPathRole:
        return row.entry.folder.projectPath;
    case MonogramRole:
        return row.monogram;
    case MonogramPointSizeRole:
        return NewChatProjectPicker::monogramPointSize(row.monogram);
    case AgeLabelRole:
        return row.ageLabel;
    case IsSelectedRole:
        return m_selectedProjectPath && *m_selectedProjectPath == row.entry.folder.projectPath;
    case IsHighlightedRole:
        return m_highlightedID && *m_highlightedID == row.entry.id();
    case IsMissingRole:
        return row.isMissing;
    default:
        return {};
    }
}

QHash<int, QByteArray> NewChatProjectPickerModel::roleNames() const
{
    return {
        { EntryIDRole, "entryId" },
        { TitleRole, "title" },
        { PathRole, "path" },
        { FullPathRole, "fullPath" },
        { MonogramRole, "monogram" },
        { MonogramPointSizeRole, "monogramPointSize" },
        { AgeLabelRole, "ageLabel" },
        { IsSelectedRole, "isSelected" },
        { IsHighlightedRole, "isHighlighted" },
        { IsMissingRole, "isMissing" },
    };
}

NewChatProjectPickerModel::Row NewChatProjectPickerModel::rowFor(const Entry &entry) const
{
    const QString title = NewChatProjectPicker::displayTitle(entry.folder.title);
    return Row{
        .entry = entry,
        .title = title,
        .path = PathText::abbreviatingHome(entry.folder.projectPath, m_home),
        .monogram = NewChatProjectPicker::monogram(title),
        .ageLabel = entry.lastActiveAt ? NewChatProjectPicker::relativeAge(*entry.lastActiveAt, m_now) : QString(),
        .isMissing = m_missingPaths.contains(entry.folder.projectPath),
    };
}

void NewChatProjectPickerModel::setRows(const QList<Entry> &entries)
{
    const int before = int(m_rows.size());
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(entries.size());
    for (const Entry &entry : entries)
        m_rows.append(rowFor(entry));
    endResetModel();
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

void NewChatProjectPickerModel::setHighlight(const std::optional<QString> &id, bool glides)
{
    const int before = highlightedRow();
    const bool changed = id != m_highlightedID || glides != m_highlightGlides;
    m_highlightedID = id;
    m_highlightGlides = glides;
    const int after = highlightedRow();
    for (const int row : { before, after }) {
        if (row >= 0 && before != after)
            Q_EMIT dataChanged(index(row), index(row), { IsHighlightedRole });
    }
    if (changed)
        Q_EMIT highlightChanged();
}

void NewChatProjectPickerModel::setKeyboardScrollTarget(const std::optional<QString> &id)
{
    if (id == m_keyboardScrollTarget)
        return;
    m_keyboardScrollTarget = id;
    if (const int row = rowOf(id); row >= 0)
        Q_EMIT scrollToRowRequested(row);
}

int NewChatProjectPickerModel::rowOf(const std::optional<QString> &id) const
{
    if (!id)
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).entry.id() == *id)
            return row;
    }
    return -1;
}

QList<Entry> NewChatProjectPickerModel::filtered() const
{
    return NewChatProjectPicker::filteredEntries(m_ranked, m_query);
}
