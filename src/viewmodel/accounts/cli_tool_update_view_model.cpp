#include "viewmodel/accounts/cli_tool_update_view_model.h"

using namespace Qt::StringLiterals;
using Phase = CLIToolUpdateService::Phase;

CLIToolUpdateViewModel::CLIToolUpdateViewModel(CLIToolUpdateService &service, QObject *parent)
    : QAbstractListModel(parent)
    , m_service(service)
    , m_offers(service.offers())
{
    connect(&m_service, &CLIToolUpdateService::offersChanged, this, &CLIToolUpdateViewModel::offersChanged);
}

// At most one offer per tool and two tools: rows change by tool.
void CLIToolUpdateViewModel::offersChanged()
{
    const QList<CLIToolUpdateService::Offer> next = m_service.offers();
    for (qsizetype i = m_offers.size() - 1; i >= 0; --i) {
        if (!m_service.offer(m_offers[i].tool)) {
            beginRemoveRows({}, int(i), int(i));
            m_offers.removeAt(i);
            endRemoveRows();
        }
    }
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (i < m_offers.size() && m_offers[i].tool == next[i].tool) {
            if (!(m_offers[i] == next[i])) {
                m_offers[i] = next[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        beginInsertRows({}, int(i), int(i));
        m_offers.insert(i, next[i]);
        endInsertRows();
    }
}

int CLIToolUpdateViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_offers.size());
}

QString CLIToolUpdateViewModel::phaseName(const Phase &phase)
{
    static const QString names[] = { u"available"_s, u"updating"_s, u"updated"_s, u"failed"_s };
    return names[phase.value.index()];
}

QString CLIToolUpdateViewModel::statusText(const CLIToolUpdateService::Offer &offer)
{
    if (std::holds_alternative<Phase::Updating>(offer.phase.value))
        return u"Updating from "_s + offer.installedVersion + u"…"_s;
    if (std::holds_alternative<Phase::Updated>(offer.phase.value))
        return u"Updated · new chats use it"_s;
    if (const auto *failed = std::get_if<Phase::Failed>(&offer.phase.value))
        return failed->message;
    if (offer.method.bundledInApp())
        return u"New release · ChatGPT updates it"_s;
    return u"New release · you're on "_s + offer.installedVersion;
}

QString CLIToolUpdateViewModel::tooltip(const CLIToolUpdateService::Offer &offer)
{
    if (const std::optional<QString> line = offer.method.commandLine())
        return u"Runs "_s + *line;
    return u"Codex ships inside ChatGPT, which installs its updates"_s;
}

QVariant CLIToolUpdateViewModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CLIToolUpdateService::Offer &offer = m_offers[index.row()];
    switch (role) {
    case ToolRole:
        return rawValue(offer.tool);
    case NameRole:
        return displayName(offer.tool);
    case ProviderRole:
        return offer.tool == CLITool::Codex ? u"codex"_s : u"claude"_s;
    case VersionRole:
        if (const auto *updated = std::get_if<Phase::Updated>(&offer.phase.value))
            return updated->version;
        return offer.latestVersion;
    case StatusTextRole:
        return statusText(offer);
    case PhaseRole:
        return phaseName(offer.phase);
    case IsBundledRole:
        return offer.method.bundledInApp() != nullptr;
    case TooltipRole:
        return tooltip(offer);
    }
    return {};
}

QHash<int, QByteArray> CLIToolUpdateViewModel::roleNames() const
{
    return { { ToolRole, "tool" }, { NameRole, "name" }, { ProviderRole, "provider" }, { VersionRole, "version" },
        { StatusTextRole, "statusText" }, { PhaseRole, "phase" }, { IsBundledRole, "isBundled" },
        { TooltipRole, "tooltip" } };
}

void CLIToolUpdateViewModel::start()
{
    m_service.start();
}

void CLIToolUpdateViewModel::update(const QString &tool)
{
    if (const std::optional<CLITool> parsed = cliToolFromRawValue(tool))
        m_service.update(*parsed);
}

void CLIToolUpdateViewModel::retry(const QString &tool)
{
    if (const std::optional<CLITool> parsed = cliToolFromRawValue(tool))
        m_service.retry(*parsed);
}

void CLIToolUpdateViewModel::dismiss(const QString &tool)
{
    if (const std::optional<CLITool> parsed = cliToolFromRawValue(tool))
        m_service.dismiss(*parsed);
}
