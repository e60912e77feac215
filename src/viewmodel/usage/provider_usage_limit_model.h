#pragma once

#include "viewmodel/base/keyed_row_list.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The limit windows of one provider panel, keyed by the window's id ("claude-session", "codex-0"):
// a new percentage or reset time changes the window's row in place. Roles: "limitId", "title",
// "percentText" ("13% left"), "progress" (the remaining fraction clamped to 0...1), "resetText",
// "revision".
class ProviderUsageLimitModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by ProviderUsagePanelModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    struct Row {
        QString id;
        int revision = 0;
        QString title;
        QString percentText;
        double progress = 0;
        QString resetText;

        bool operator==(const Row &) const = default;
    };

    enum Role { LimitIDRole = Qt::UserRole + 1, TitleRole, PercentTextRole, ProgressRole, ResetTextRole, RevisionRole };

    explicit ProviderUsageLimitModel(QObject *parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows.rows(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    KeyedRowList<Row> m_rows;
};
