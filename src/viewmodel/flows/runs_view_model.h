#pragma once

#include "model/composer_button_state.h"
#include "platform/clock.h"
#include "viewmodel/subagents/subagent_card_model.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ComposerController;
class RunCleanupController;
class SendController;
class SteerController;
class SteerQueueController;
class RunViewQueries;
class Runs;
class Conversation;
class Messages;
class RunActivity;
class Session;

// The window's runs as the views see them (vm.runs).
class RunsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(QStringList activeThreadIDs READ activeThreadIDs NOTIFY activeThreadIDsChanged)
    Q_PROPERTY(bool isAssistantGenerating READ isAssistantGenerating NOTIFY isAssistantGeneratingChanged)
    Q_PROPERTY(
        QStringList unseenCompletedThreadIDs READ unseenCompletedThreadIDs NOTIFY unseenCompletedThreadIDsChanged)
    // The subagents of the run in the conversation on screen, one card each; empty without a run.
    Q_PROPERTY(SubagentCardModel *subagentCards READ subagentCards CONSTANT)
    // The same subagents as the background-agent card reads them: [{id, threadID, displayName,
    // agentType, color, isBusy, activityText, model, agentDescription}].
    Q_PROPERTY(QVariantList activeSubagents READ activeSubagents NOTIFY activeSubagentsChanged)

public:
    RunsViewModel(const Runs &runs, const RunActivity &activity, const Conversation &conversation,
        const Messages &messages, const Session &session, QObject *parent);

    QStringList activeThreadIDs() const;
    bool isAssistantGenerating() const;
    QStringList unseenCompletedThreadIDs() const;
    SubagentCardModel *subagentCards() const { return m_subagentCards; }
    QVariantList activeSubagents() const { return m_activeSubagents; }

    // The operations behind the invokables, set once by the window.
    struct Operations {
        ComposerController *composer = nullptr; // read for what the composer holds
        SteerQueueController *steerQueue = nullptr;
        SendController *send = nullptr;
        SteerController *steer = nullptr;
        RunCleanupController *cleanup = nullptr;
        RunViewQueries *queries = nullptr;
    };
    void setOperations(const Operations &operations);
    // Where the subagent cards come from (cached by their source for a short while); they are read
    // again when the conversation or its run changes and, while a run works here, every period of
    // the window's clock.
    void setSubagentCardSource(
        std::function<QList<ActiveSubagentInfo>()> source, std::chrono::milliseconds period, Clock &clock);

    // What the conversation on screen shows of its run; they follow several pieces of state, so the
    // views read them again on currentContextRunChanged(). A run works in the conversation on screen
    // (the composer's button then steers or stops it); that run's to-do list as
    // [{content, status, activeForm}], empty when none is shown; the conversation's provider
    // ("claude", "kimi", "kimi-modal", "codex"), empty for a new chat.
    Q_INVOKABLE bool hasActiveRunInCurrentContext() const;
    Q_INVOKABLE QVariantList todoItems() const;
    Q_INVOKABLE QString currentThreadProvider() const;

    // The composer's circular button and its text view's Enter, decided from the composer now:
    // what the composer holds is sent, steers the run at work here, or that run stops.
    Q_INVOKABLE void performPrimaryAction();
    Q_INVOKABLE void submitFromTextView();
    Q_INVOKABLE void stopFromComposer();
    // Steers the run at work here with a queued steer message now (taken out of the queue).
    Q_INVOKABLE void sendPendingSteerInstruction(const QString &instructionID);
    // Stops the run with this id (the user's Stop).
    Q_INVOKABLE void cancelRun(const QString &runID);
    Q_INVOKABLE QString sendButtonTitle(const QString &composerText) const;
    Q_INVOKABLE bool cachedMessages(const QString &threadID) const;
    Q_INVOKABLE void updateSiriResponseBackdropHeight(const QString &renderID, double height);

Q_SIGNALS:
    void activeThreadIDsChanged();
    void isAssistantGeneratingChanged();
    void unseenCompletedThreadIDsChanged();
    void activeSubagentsChanged();
    // The answers of the three readers above may have changed.
    void currentContextRunChanged();

private:
    void refreshSubagentCards();
    void refreshSubagentCardsSoon();
    void perform(ComposerButtonState::Action action);

    const Runs &m_runs;
    const RunActivity &m_activity;
    const Session &m_session;
    Operations m_operations;
    SubagentCardModel *m_subagentCards = nullptr;
    QVariantList m_activeSubagents;
    std::function<QList<ActiveSubagentInfo>()> m_subagentCardSource;
    Clock *m_clock = nullptr; // with the source
    std::chrono::milliseconds m_subagentCardPeriod{ 0 };
    TimerHandle m_subagentCardTimer; // the period while a run works here
    TimerHandle m_subagentCardSoon; // once, after a change of the conversation or its runs
};
