#pragma once

#include "viewmodel/terminal/dock_terminal_view_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The chat contexts of a window whose terminal is open, in the order they were opened: one dock
// per row, each running its shell for as long as its row stays, whether or not its context is on
// show. Rows come and go one at a time, so a change never remakes the other rows' docks (and never
// ends their shells).
//
// Roles (QML names): contextKey, projectPath (the project folder when the terminal was opened;
// empty for none), terminal (the row's DockTerminalViewModel, which the model owns: it goes with
// its row).
class OpenTerminalModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by MainShellState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ContextKeyRole = Qt::UserRole + 1, ProjectPathRole, TerminalRole };
    Q_ENUM(Role)

    struct Row {
        QString contextKey;
        QString projectPath;
        DockTerminalViewModel *terminal = nullptr;
        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    bool contains(const QString &contextKey) const { return rowOf(contextKey) >= 0; }
    // Appends the context unless it is open already.
    void open(const QString &contextKey, const QString &projectPath);
    // Whether the context was open.
    bool close(const QString &contextKey);
    // Closes every context whose project is one of these; whether any was open.
    bool closeProjects(const QSet<QString> &projectPaths);
    bool closeAll();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    int rowOf(const QString &contextKey) const;
    void removeRow(int row);

    QList<Row> m_rows;
};
