#pragma once

#include "accounts/tools/cli_tool_update_service.h"

#include <QAbstractListModel>
#include <QObject>

// The update cards' face over the CLI tool update service: one row per offer, in the service's
// order, with what its card shows; and the actions of the cards by the tool's raw value.
class CLIToolUpdateViewModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ToolRole = Qt::UserRole + 1, // "claudeCode", "codex"
        NameRole, // "Claude Code", "Codex"
        ProviderRole, // "claude", "codex": the mark and the colours
        VersionRole, // the version the title shows
        StatusTextRole,
        PhaseRole, // "available", "updating", "updated", "failed"
        IsBundledRole,
        TooltipRole,
    };

    explicit CLIToolUpdateViewModel(CLIToolUpdateService &service, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The stack came on screen: the service's check loop starts (once).
    Q_INVOKABLE void start();
    Q_INVOKABLE void update(const QString &tool);
    Q_INVOKABLE void retry(const QString &tool);
    Q_INVOKABLE void dismiss(const QString &tool);

    static QString phaseName(const CLIToolUpdateService::Phase &phase);
    static QString statusText(const CLIToolUpdateService::Offer &offer);
    static QString tooltip(const CLIToolUpdateService::Offer &offer);

private:
    void offersChanged();

    CLIToolUpdateService &m_service;
    QList<CLIToolUpdateService::Offer> m_offers;
};
