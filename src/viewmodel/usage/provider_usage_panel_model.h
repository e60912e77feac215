#pragma once

#include "viewmodel/base/keyed_row_list.h"
#include "viewmodel/usage/provider_usage_limit_model.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The provider panels of the Limits section, keyed by provider ("codex", "claude"). Each panel's
// limit windows are a model of their own that lives as long as this one and changes row by row, so
// a new figure reaches the row already on screen. Roles: "provider", "title", "planLabel",
// "message" (shown when the panel has no windows), "limits" (a ProviderUsageLimitModel),
// "revision".
class ProviderUsagePanelModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by UsageDashboardViewModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    struct Row {
        QString id; // the provider
        int revision = 0;
        QString title;
        QString planLabel;
        QString message;
        QList<ProviderUsageLimitModel::Row> limits;

        bool operator==(const Row &) const = default;
    };

    enum Role { ProviderRole = Qt::UserRole + 1, TitleRole, PlanLabelRole, MessageRole, LimitsRole, RevisionRole };

    explicit ProviderUsagePanelModel(QObject *parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows.rows(); }
    // The windows of a provider's panel; null when it has never had one.
    ProviderUsageLimitModel *limits(const QString &provider) const { return m_limits.value(provider); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    KeyedRowList<Row> m_rows;
    // By provider; children of this model, kept when a panel goes (there are a handful of providers).
    QHash<QString, ProviderUsageLimitModel *> m_limits;
};
