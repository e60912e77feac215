#include "accounts/tools/cli_tool_update_service.h"

#include "model/plain_text.h"
#include "model/visible_characters.h"
#include "platform/background_job.h"
#include "platform/detached_process.h"
#include "platform/preferences.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Trims the tab and the Unicode space separators (line breaks are split on before).
QStringView trimmedSpaces(QStringView line)
{
    const auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (!line.isEmpty() && isSpace(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && isSpace(line.back()))
        line.chop(1);
    return line;
}

bool lessByTool(const CLIToolUpdateService::Offer &a, const CLIToolUpdateService::Offer &b)
{
    return rawValue(a.tool) < rawValue(b.tool);
}

} // namespace

CLIToolUpdateService::CLIToolUpdateService(Clock &clock, CLIToolUpdateProbe::Context probe, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_probe(std::move(probe))
{ }

CLIToolUpdateService::~CLIToolUpdateService()
{
    m_checkTimer.cancel();
}

CLIToolUpdateService &CLIToolUpdateService::shared()
{
    static auto *service = new CLIToolUpdateService(Clock::system(), CLIToolUpdateProbe::Context::current());
    return *service;
}

const CLIToolUpdateService::Offer *CLIToolUpdateService::offer(Tool tool) const
{
    const auto entry = std::ranges::find(m_offers, tool, &Offer::tool);
    return entry == m_offers.end() ? nullptr : &*entry;
}

CLIToolUpdateService::Offer *CLIToolUpdateService::findOffer(Tool tool)
{
    const auto entry = std::ranges::find(m_offers, tool, &Offer::tool);
    return entry == m_offers.end() ? nullptr : &*entry;
}

void CLIToolUpdateService::start()
{
    if (m_started)
        return;
    m_started = true;
    scheduleCheck(firstCheckDelay);
}

void CLIToolUpdateService::scheduleCheck(std::chrono::milliseconds delay)
{
    m_checkTimer = m_clock.singleShot(delay, this, [this] { checkTool(0); });
}

// One pass probes the tools one after the other; the next pass is counted from its end.
void CLIToolUpdateService::checkTool(qsizetype index)
{
    if (index >= qsizetype(std::size(allCLITools))) {
        Q_EMIT checkFinished();
        scheduleCheck(checkInterval);
        return;
    }
    const Tool tool = allCLITools[index];
    // An offer that is updating, updated or failed is left as it is.
    if (const Offer *current = offer(tool);
        current && !std::holds_alternative<Phase::Available>(current->phase.value)) {
        checkTool(index + 1);
        return;
    }
    BackgroundJob::run(
        this, [tool, probe = m_probe] { return CLIToolUpdateProbe::status(tool, probe); },
        [this, tool, index](const std::optional<CLIToolUpdateProbe::Status> &status) {
            applyStatus(tool, status);
            checkTool(index + 1);
        });
}

void CLIToolUpdateService::applyStatus(Tool tool, const std::optional<CLIToolUpdateProbe::Status> &status)
{
    const bool offered = status && CLIToolUpdateProbe::isNewer(status->latest, status->installed)
        && dismissedVersion(tool) != status->latest;
    if (!offered) {
        removeOffers(tool);
        return;
    }
    const Offer fresh{ tool, status->installed, status->latest, status->method, { Phase::Available{} } };
    if (Offer *current = findOffer(tool)) {
        if (*current == fresh)
            return;
        *current = fresh;
    } else {
        m_offers.append(fresh);
        std::ranges::sort(m_offers, lessByTool);
    }
    Q_EMIT offersChanged();
}

void CLIToolUpdateService::removeOffers(Tool tool)
{
    if (m_offers.removeIf([tool](const Offer &offer) { return offer.tool == tool; }) > 0)
        Q_EMIT offersChanged();
}

void CLIToolUpdateService::setPhase(Tool tool, Phase phase)
{
    Offer *current = findOffer(tool);
    if (!current || current->phase == phase)
        return;
    current->phase = std::move(phase);
    Q_EMIT offersChanged();
}

void CLIToolUpdateService::update(Tool tool)
{
    const Offer *current = offer(tool);
    if (!current || std::holds_alternative<Phase::Updating>(current->phase.value))
        return;
    if (const InstallMethod::BundledInApp *bundled = current->method.bundledInApp()) {
        // The application updates the tool itself.
        DetachedProcess::start({ m_probe.applicationOpener, { QUrl::fromLocalFile(bundled->appPath).toString() },
            m_probe.environment, QString() });
        dismiss(tool);
        return;
    }
    setPhase(tool, { Phase::Updating{} });
    m_updateQueue.append(*offer(tool));
    runNextUpdate();
}

void CLIToolUpdateService::runNextUpdate()
{
    if (m_updateRunning || m_updateQueue.isEmpty())
        return;
    const Offer copy = m_updateQueue.takeFirst();
    // Dismissed while it waited: nothing is run for it.
    if (const Offer *current = offer(copy.tool);
        !current || !std::holds_alternative<Phase::Updating>(current->phase.value)) {
        runNextUpdate();
        return;
    }
    m_updateRunning = true;
    BackgroundJob::run(
        this,
        [copy, probe = m_probe] {
            const CLIToolUpdateProbe::RunResult result = CLIToolUpdateProbe::runInstall(copy.method, probe);
            return std::pair{ result, CLIToolUpdateProbe::installedVersion(copy.tool, probe) };
        },
        [this, copy](const std::pair<CLIToolUpdateProbe::RunResult, std::optional<QString>> &outcome) {
            m_updateRunning = false;
            applyUpdateResult(copy.tool, copy, outcome.first, outcome.second);
            runNextUpdate();
        });
}

void CLIToolUpdateService::applyUpdateResult(
    Tool tool, const Offer &copy, const CLIToolUpdateProbe::RunResult &result, const std::optional<QString> &newVersion)
{
    Offer *current = findOffer(tool);
    if (!current)
        return; // dismissed meanwhile
    // The version read afterwards decides, whatever the command's exit status said.
    if (newVersion && CLIToolUpdateProbe::isNewer(*newVersion, copy.installedVersion)) {
        current->installedVersion = *newVersion;
        current->phase = { Phase::Updated{ *newVersion } };
        Q_EMIT offersChanged();
        Preferences::instance().set(Preferences::dismissedCLIToolUpdates, rawValue(tool), copy.latestVersion);
        m_clock.singleShot(updatedOfferLifetime, this, [this, tool, version = *newVersion] {
            const Phase updated{ Phase::Updated{ version } };
            if (m_offers.removeIf([&](const Offer &offer) { return offer.tool == tool && offer.phase == updated; }) > 0)
                Q_EMIT offersChanged();
        });
        return;
    }
    const QString message = failureMessage(result.succeeded, result.output)
                                .value_or(u"Still on "_s + newVersion.value_or(copy.installedVersion));
    setPhase(tool, { Phase::Failed{ message } });
}

void CLIToolUpdateService::retry(Tool tool)
{
    if (!offer(tool))
        return;
    setPhase(tool, { Phase::Available{} });
    update(tool);
}

void CLIToolUpdateService::dismiss(Tool tool)
{
    if (const Offer *current = offer(tool))
        Preferences::instance().set(Preferences::dismissedCLIToolUpdates, rawValue(tool), current->latestVersion);
    removeOffers(tool);
}

std::optional<QString> CLIToolUpdateService::dismissedVersion(Tool tool)
{
    return Preferences::instance().value(Preferences::dismissedCLIToolUpdates, rawValue(tool));
}

std::optional<QString> CLIToolUpdateService::failureMessage(bool succeeded, const QString &output)
{
    if (succeeded)
        return std::nullopt;
    std::optional<QStringView> last;
    for (const QStringView line : PlainText::splitLines(output, PlainText::CrLf::OneBreak)) {
        if (const QStringView trimmed = trimmedSpaces(line); !trimmed.isEmpty())
            last = trimmed;
    }
    if (!last)
        return u"The updater exited with an error"_s;
    const QString line = last->toString();
    if (VisibleCharacters::count(line) < 141)
        return line;
    return VisibleCharacters::prefix(line, 139) + QChar(0x2026);
}
