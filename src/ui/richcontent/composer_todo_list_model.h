#pragma once

#include "model/agent_run_record.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The to-do card's rows: one per item of the run's to-do snapshot, in the agent's order, keyed by
// position. Set from the records (setItems) or from QML with the maps the view model gives
// ("content", "status", "activeForm"). Roles: number (from 1), text (the item's display text),
// isCompleted, isInProgress, revision.
class ComposerTodoListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ itemMaps WRITE setItemMaps NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)

public:
    enum Role { NumberRole = Qt::UserRole + 1, TextRole, IsCompletedRole, IsInProgressRole, RevisionRole };

    struct Row {
        QString id; // the position, as text
        int number = 0;
        QString text;
        bool isCompleted = false;
        bool isInProgress = false;
        int revision = 0;
        bool operator==(const Row &) const = default;
    };

    explicit ComposerTodoListModel(QObject *parent = nullptr);

    void setItems(const QList<AgentTodoItem> &items);
    // The maps last given from QML.
    QVariantList itemMaps() const { return m_itemMaps; }
    void setItemMaps(const QVariantList &items);
    int count() const { return int(m_rows.size()); }
    int completedCount() const;
    QString progressText() const { return m_progressText; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void changed();

private:
    friend struct KeyedRows;
    QVariantList m_itemMaps;
    QList<Row> m_rows;
    QString m_progressText;
};
