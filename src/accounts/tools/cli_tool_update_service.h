#pragma once

#include "accounts/tools/cli_tool_records.h"
#include "accounts/tools/cli_tool_update_probe.h"
#include "platform/clock.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

// Tells the user when a newer release of the `claude` or `codex` CLI exists and updates it on
// request. It publishes at most one offer per tool; it checks 8 s after start() and then 6 hours
// after the end of each pass, and remembers per tool the last release the user dismissed (or
// installed through it), which is not offered again.
//
// Lives on the GUI thread. Probes, registry requests and update commands run on threads of their
// own; updates run one at a time, in the order they were asked for.
class CLIToolUpdateService : public QObject
{
    Q_OBJECT
public:
    using Tool = CLITool;
    using InstallMethod = CLIToolInstallMethod;

    struct Phase {
        struct Available {
            bool operator==(const Available &) const = default;
        };
        struct Updating {
            bool operator==(const Updating &) const = default;
        };
        // The update raised the installed version to this one.
        struct Updated {
            QString version;
            bool operator==(const Updated &) const = default;
        };
        // The update did not raise the version; the text is for the user.
        struct Failed {
            QString message;
            bool operator==(const Failed &) const = default;
        };
        std::variant<Available, Updating, Updated, Failed> value;
        bool operator==(const Phase &) const = default;
    };

    // Identified by its tool.
    struct Offer {
        Tool tool = Tool::ClaudeCode;
        QString installedVersion;
        QString latestVersion;
        InstallMethod method;
        Phase phase;
        bool operator==(const Offer &) const = default;
    };

    static constexpr std::chrono::milliseconds firstCheckDelay{ 8'000 };
    static constexpr std::chrono::milliseconds checkInterval{ 21'600'000 };
    // How long an "updated" offer stays before it leaves.
    static constexpr std::chrono::milliseconds updatedOfferLifetime{ 2'600 };

    CLIToolUpdateService(Clock &clock, CLIToolUpdateProbe::Context probe, QObject *parent = nullptr);
    ~CLIToolUpdateService() override;

    // The process's service, over the system clock and the real tools; made on first use.
    static CLIToolUpdateService &shared();

    // Ordered by the tools' raw values ("claudeCode" before "codex").
    const QList<Offer> &offers() const { return m_offers; }
    const Offer *offer(Tool tool) const;

    // Starts the check loop once; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }
    // Runs the offer's update (after any update already running), or opens the application that
    // carries a bundled tool and dismisses its offer. Nothing while the offer is updating.
    void update(Tool tool);
    // A failed offer goes back to available and updates again.
    void retry(Tool tool);
    // Remembers the offered release as dismissed and withdraws the offer. An update still running
    // for the tool goes on; its outcome is dropped.
    void dismiss(Tool tool);

    // The release the user dismissed or installed through the service; none before the first.
    static std::optional<QString> dismissedVersion(Tool tool);
    // The text a failed update shows: none for a command that succeeded; else the last non-empty
    // line of its output, trimmed, at most 140 visible characters; "The updater exited with an
    // error" when it printed nothing.
    static std::optional<QString> failureMessage(bool succeeded, const QString &output);

Q_SIGNALS:
    void offersChanged();
    // One pass of the check has ended (for tests and the log).
    void checkFinished();

private:
    void scheduleCheck(std::chrono::milliseconds delay);
    void checkTool(qsizetype index);
    void applyStatus(Tool tool, const std::optional<CLIToolUpdateProbe::Status> &status);
    void runNextUpdate();
    void applyUpdateResult(Tool tool, const Offer &copy, const CLIToolUpdateProbe::RunResult &result,
        const std::optional<QString> &newVersion);
    Offer *findOffer(Tool tool);
    void removeOffers(Tool tool);
    void setPhase(Tool tool, Phase phase);

    Clock &m_clock;
    CLIToolUpdateProbe::Context m_probe;
    QList<Offer> m_offers;
    bool m_started = false;
    TimerHandle m_checkTimer;
    // Updates asked for and not started yet, with the offer as it was asked for.
    QList<Offer> m_updateQueue;
    bool m_updateRunning = false;
};
