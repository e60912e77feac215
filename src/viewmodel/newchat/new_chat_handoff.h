#pragma once

#include "platform/clock.h"
#include "viewmodel/newchat/new_chat_coalescence.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class ComposerViewModel;
class ConversationViewModel;
class SoundViewModel;

// The hand-off of a conversation pane from the new-chat stage into the first conversation. While a
// new chat is empty the pane presents the stage; the first send (a lift-off of the presented new
// chat's first message, at most 2 s old) starts a timed sequence: the sound cue, the hero leaving,
// the transcript pushed out and, at the impact 1.44 s later, settling back over 1.2 s, and the
// stage's backdrop kept up as a bridge until the agent has visibly answered (at least 2.68 s), or
// the run ended without an answer, or the pane moved on. Shortly before the impact the first
// message's bubble is asked to be caught (firstMessageCaptureRequested, answered by the transcript's
// capturer); caught in time, its particles play from the impact while the real bubble is veiled for
// 1 s. Under reduced motion the sequence has no ejection and no particles, and the bridge may fade
// after 0.14 s.
//
// The views bind to the published values and animate them with the curves below. Times go through
// the view model's clock. Its conversation pane makes it, tells it whether the stage shows and
// whether the desktop asks for reduced motion, and carries its capture requests to the transcript
// and the answers back (ConversationPaneParts). GUI thread only; the window's view model outlives it.
class NewChatHandoff : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its conversation pane")
    // The pane shows the stage (a new chat without messages or run), as the pane works it out.
    Q_PROPERTY(bool showsNewChatEmptyState READ showsNewChatEmptyState NOTIFY showsNewChatEmptyStateChanged)

    Q_PROPERTY(QString presentedNewChatConversationID READ presentedNewChatConversationID NOTIFY stateChanged)
    Q_PROPERTY(bool hasStartedNewChatHandoff READ hasStartedNewChatHandoff NOTIFY stateChanged)
    Q_PROPERTY(bool isNewChatBridgeVisible READ isNewChatBridgeVisible NOTIFY stateChanged)
    Q_PROPERTY(QString firstMessageEjectionID READ firstMessageEjectionID NOTIFY stateChanged)
    // 1: the transcript waits pushed out; 0: in place (animated by the view with the settle curve).
    Q_PROPERTY(double firstMessageEjectionProgress READ firstMessageEjectionProgress NOTIFY stateChanged)
    Q_PROPERTY(bool isFirstMessageEjectionExclusive READ isFirstMessageEjectionExclusive NOTIFY stateChanged)
    // The transcript is mounted, hidden, under the stage (0.35 s after the stage was entered).
    Q_PROPERTY(bool isTranscriptSurfacePrepared READ isTranscriptSurfacePrepared NOTIFY stateChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY stateChanged)
    // The caught bubble (a NewChatCoalescencePointer, its start date set at the impact), or nothing.
    Q_PROPERTY(QVariant firstMessageCoalescence READ firstMessageCoalescenceVariant NOTIFY stateChanged)
    // The real first bubble is hidden while its particles stand in for it.
    Q_PROPERTY(bool isFirstMessageVeiled READ isFirstMessageVeiled NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds startDelay{ 50 };
    static constexpr std::chrono::milliseconds startDuration{ 750 };
    static constexpr std::chrono::milliseconds impact{ 1440 };
    static constexpr std::chrono::milliseconds settleDuration{ 1200 };
    static constexpr std::chrono::milliseconds bridgeMinimum{ 2680 };
    static constexpr std::chrono::milliseconds bridgePollInterval{ 50 };
    static constexpr std::chrono::milliseconds bridgeFade{ 460 };
    static constexpr std::chrono::milliseconds reducedMotionAnimation{ 140 };
    static constexpr std::chrono::milliseconds transcriptPreparationDelay{ 350 };
    static constexpr std::chrono::milliseconds liftOffMaximumAge{ 2000 };
    static constexpr std::chrono::milliseconds captureLead{ 420 };
    static constexpr std::chrono::milliseconds captureCutOff{ 120 };
    static constexpr std::chrono::milliseconds captureAcceptanceMargin{ 50 };
    static constexpr std::chrono::milliseconds captureRetryInterval{ 60 };
    static constexpr int particleBudget = 540;
    static constexpr std::chrono::milliseconds veilHold{ 1000 };
    static constexpr std::chrono::milliseconds exclusiveHold{ 1200 };
    static constexpr std::chrono::milliseconds particleHold{ 1300 };

    // What the hand-off reads: the window's clock, the conversation on show (its render id, the
    // new chat, the lift-off and the messages), whether a run works, and the sounds it plays.
    struct Sources {
        Clock &clock;
        ConversationViewModel &conversation;
        const ComposerViewModel &composer;
        SoundViewModel &sound;
    };

    explicit NewChatHandoff(const Sources &sources, QObject *parent = nullptr);

    bool showsNewChatEmptyState() const { return m_showsNewChatEmptyState; }
    void setShowsNewChatEmptyState(bool value);

    QString presentedNewChatConversationID() const { return m_presentedID; }
    bool hasStartedNewChatHandoff() const { return m_hasStarted; }
    bool isNewChatBridgeVisible() const { return m_isBridgeVisible; }
    QString firstMessageEjectionID() const { return m_ejectionID; }
    double firstMessageEjectionProgress() const { return m_ejectionProgress; }
    bool isFirstMessageEjectionExclusive() const { return m_isEjectionExclusive; }
    bool isTranscriptSurfacePrepared() const { return m_isTranscriptSurfacePrepared; }
    // The desktop's reduced-motion wish, as the views follow it.
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool value);
    NewChatCoalescencePointer firstMessageCoalescence() const { return m_coalescence; }
    QVariant firstMessageCoalescenceVariant() const;
    bool isFirstMessageVeiled() const { return m_isVeiled; }

    // The key of a first send of the presented new chat: "<presented id>|<message id>|<seconds of
    // the lift-off since 2001>"; empty when there is none.
    QString firstMessageEjectionKey() const;
    // The agent's answer shows: a message of the agent, the system or progress with text, or a run.
    bool hasVisibleAssistantResponse() const;

    void enterNewChatStage();
    void resetNewChatStage();

    // The answer to the capture request `request`: the caught bubble, or null when it could not be
    // caught (or nothing catches it), which tries again while there is time. An answer to an older
    // request, or one that comes within 0.05 s of the impact, is dropped.
    void answerFirstMessageCapture(int request, NewChatCoalescencePointer caught);

Q_SIGNALS:
    // Asks for the first message's bubble caught in at most `maximumParticleCount` particles; the
    // answer comes back, once, through answerFirstMessageCapture with the same `request`.
    void firstMessageCaptureRequested(int request, const QString &messageID, int maximumParticleCount);
    void showsNewChatEmptyStateChanged();
    void stateChanged();

private:
    Clock &clock() const { return m_sources.clock; }
    void renderIDChanged();
    void evaluateKey();
    void beginNewChatHandoff();
    void prepareTranscriptSurface();
    void afterImpact(int generation, const QDateTime &start);
    void scheduleFirstMessageCapture(const QString &messageID, const QDateTime &deadline);
    void attemptCapture(int generation, const QString &messageID, const QDateTime &deadline);
    void resetFirstMessageCoalescence();
    void waitForBridge(int generation, QDateTime deadline);
    bool bridgeMayFade() const;
    void playMessageSend();

    const Sources m_sources;
    bool m_showsNewChatEmptyState = false;
    QString m_presentedID;
    bool m_hasStarted = false;
    bool m_isBridgeVisible = false;
    QString m_ejectionID;
    double m_ejectionProgress = 0;
    bool m_isEjectionExclusive = false;
    bool m_isTranscriptSurfacePrepared = false;
    TimerHandle m_transcriptPreparation;
    // Raised by every cancellation of the timeline; a step of an older timeline does nothing.
    int m_handoffGeneration = 0;
    bool m_reduceMotion = false;
    NewChatCoalescencePointer m_coalescence;
    bool m_isVeiled = false;
    // Raised by every cancellation of the capture; an older attempt's result is dropped.
    int m_captureGeneration = 0;
    TimerHandle m_captureTimer;
    // The capture asked for last, which an answer must name to count.
    struct CaptureRequest {
        int number = 0;
        int generation = 0;
        QString messageID;
        QDateTime deadline;
    };
    CaptureRequest m_captureRequest;
    QString m_lastKey;
    QString m_renderID;
};
