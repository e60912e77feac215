#include "viewmodel/newchat/new_chat_handoff.h"

#include "model/json_date.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/messages/message_list_model.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/settings/warp_intensity.h"
#include "viewmodel/sound/sound_view_model.h"

using namespace Qt::StringLiterals;

NewChatHandoff::NewChatHandoff(const Sources &sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
{
    ConversationViewModel *conversation = &m_sources.conversation;
    m_renderID = conversation->currentConversationRenderID();
    connect(conversation, &ConversationViewModel::currentConversationRenderIDChanged, this,
        &NewChatHandoff::renderIDChanged);
    connect(conversation, &ConversationViewModel::isComposingNewThreadChanged, this, &NewChatHandoff::evaluateKey);
    connect(conversation, &ConversationViewModel::composerSendLiftOffChanged, this, &NewChatHandoff::evaluateKey);
    MessageListModel *messages = conversation->messages();
    connect(messages, &QAbstractItemModel::rowsInserted, this, &NewChatHandoff::evaluateKey);
    connect(messages, &QAbstractItemModel::modelReset, this, &NewChatHandoff::evaluateKey);
    evaluateKey();
}

void NewChatHandoff::setReduceMotion(bool value)
{
    if (m_reduceMotion == value)
        return;
    m_reduceMotion = value;
    Q_EMIT stateChanged();
}

QVariant NewChatHandoff::firstMessageCoalescenceVariant() const
{
    return m_coalescence ? QVariant::fromValue(m_coalescence) : QVariant();
}

void NewChatHandoff::setShowsNewChatEmptyState(bool value)
{
    if (m_showsNewChatEmptyState == value)
        return;
    m_showsNewChatEmptyState = value;
    Q_EMIT showsNewChatEmptyStateChanged();
    // Once the first message has been sent the hand-off owns the state.
    if (value)
        enterNewChatStage();
    else if (!m_sources.conversation.isComposingNewThread())
        resetNewChatStage();
}

void NewChatHandoff::enterNewChatStage()
{
    ++m_handoffGeneration;
    m_presentedID = m_sources.conversation.currentConversationRenderID();
    m_hasStarted = false;
    m_isBridgeVisible = false;
    m_ejectionID.clear();
    m_ejectionProgress = reduceMotion() ? 0 : 1;
    m_isEjectionExclusive = !reduceMotion();
    resetFirstMessageCoalescence();
    prepareTranscriptSurface();
    Q_EMIT stateChanged();
    evaluateKey();
}

void NewChatHandoff::resetNewChatStage()
{
    ++m_handoffGeneration;
    m_presentedID.clear();
    m_hasStarted = false;
    m_isBridgeVisible = false;
    m_ejectionID.clear();
    m_ejectionProgress = 0;
    m_isEjectionExclusive = false;
    resetFirstMessageCoalescence();
    Q_EMIT stateChanged();
}

void NewChatHandoff::resetFirstMessageCoalescence()
{
    ++m_captureGeneration;
    m_captureTimer.cancel();
    m_coalescence.reset();
    m_isVeiled = false;
}

void NewChatHandoff::prepareTranscriptSurface()
{
    if (m_isTranscriptSurfacePrepared || m_transcriptPreparation.isActive())
        return;
    m_transcriptPreparation = clock().singleShot(transcriptPreparationDelay, this, [this] {
        m_isTranscriptSurfacePrepared = true;
        Q_EMIT stateChanged();
    });
}

void NewChatHandoff::renderIDChanged()
{
    const QString previous = std::exchange(m_renderID, m_sources.conversation.currentConversationRenderID());
    // A new chat becoming its thread keeps the presentation while the bridge is up; moving to
    // another chat drops it.
    if (previous != m_renderID && !m_showsNewChatEmptyState && m_renderID != m_presentedID && !m_isBridgeVisible) {
        m_presentedID.clear();
        m_hasStarted = false;
        Q_EMIT stateChanged();
    }
    evaluateKey();
}

QString NewChatHandoff::firstMessageEjectionKey() const
{
    if (m_presentedID.isEmpty())
        return {};
    const ConversationViewModel *conversation = &m_sources.conversation;
    const QString liftOffID = conversation->composerSendLiftOffMessageID();
    const QDateTime liftOffAt = conversation->composerSendLiftOffStartedAt();
    if (m_presentedID != conversation->currentConversationRenderID() || !conversation->isComposingNewThread()
        || liftOffID.isEmpty())
        return {};
    if (conversation->messages()->rowOfMessage(liftOffID) < 0)
        return {};
    const qint64 age = liftOffAt.msecsTo(clock().now());
    if (age < 0 || age >= liftOffMaximumAge.count())
        return {};
    return m_presentedID + u'|' + liftOffID + u'|' + QString::number(JsonDate::toSecondsSince2001(liftOffAt), 'g', 17);
}

bool NewChatHandoff::hasVisibleAssistantResponse() const
{
    // The native transcript has no response backdrop to measure: the answer shows once it is listed.
    const MessageListModel *messages = m_sources.conversation.messages();
    for (int row = 0; row < messages->count(); ++row) {
        const ChatMessage &message = messages->messageAt(row);
        const bool answering = message.role == ChatMessage::Role::Assistant || message.role == ChatMessage::Role::System
            || message.role == ChatMessage::Role::Progress;
        if (answering && (!message.text.trimmed().isEmpty() || message.agentRun()))
            return true;
    }
    return false;
}

void NewChatHandoff::evaluateKey()
{
    const QString key = firstMessageEjectionKey();
    if (key == m_lastKey)
        return;
    m_lastKey = key;
    if (!key.isEmpty() && !m_hasStarted)
        beginNewChatHandoff();
}

void NewChatHandoff::playMessageSend()
{
    m_sources.sound.playCue(u"messageSend"_s, 1.0);
}

void NewChatHandoff::beginNewChatHandoff()
{
    if (m_presentedID.isEmpty()) {
        playMessageSend();
        return;
    }
    const int generation = ++m_handoffGeneration;
    resetFirstMessageCoalescence();
    m_isBridgeVisible = true;
    m_ejectionID = m_sources.conversation.composerSendLiftOffMessageID();
    const bool reduced = reduceMotion();
    m_ejectionProgress = reduced ? 0 : 1;
    m_isEjectionExclusive = !reduced;
    if (reduced)
        playMessageSend();
    else
        m_sources.sound.playSeismicCharge(NewChatWarp::rawValue(NewChatWarp::storedIntensity()));
    m_hasStarted = true;
    Q_EMIT stateChanged();

    const QDateTime start = clock().now();
    if (reduced) {
        waitForBridge(generation, start.addMSecs(reducedMotionAnimation.count()));
        return;
    }
    if (!m_ejectionID.isEmpty())
        scheduleFirstMessageCapture(m_ejectionID, start.addMSecs(impact.count()));
    clock().singleShot(impact, this, [this, generation, start] { afterImpact(generation, start); });
}

// The impact: the caught bubble's particles start, and the transcript settles into place while the
// detonation front runs. With particles the real bubble shows again after 1 s, the front leaves
// after 1.2 s and the particles after 1.3 s; without, the front leaves after 1.2 s.
void NewChatHandoff::afterImpact(int generation, const QDateTime &start)
{
    if (generation != m_handoffGeneration)
        return;
    ++m_captureGeneration;
    m_captureTimer.cancel();
    if (m_coalescence) {
        auto started = std::make_shared<NewChatCoalescence>(*m_coalescence);
        started->startedAt = clock().now();
        m_coalescence = std::move(started);
    }
    m_ejectionProgress = 0;
    Q_EMIT stateChanged();
    const auto after = [this, generation](std::chrono::milliseconds delay, auto step) {
        clock().singleShot(delay, this, [this, generation, step] {
            if (generation == m_handoffGeneration)
                step();
        });
    };
    if (!m_coalescence) {
        after(settleDuration, [this, generation, start] {
            m_isEjectionExclusive = false;
            Q_EMIT stateChanged();
            waitForBridge(generation, start.addMSecs(bridgeMinimum.count()));
        });
        return;
    }
    after(veilHold, [this, after, generation, start] {
        m_isVeiled = false;
        Q_EMIT stateChanged();
        after(exclusiveHold - veilHold, [this, after, generation, start] {
            m_isEjectionExclusive = false;
            Q_EMIT stateChanged();
            after(particleHold - exclusiveHold, [this, generation, start] {
                m_coalescence.reset();
                Q_EMIT stateChanged();
                waitForBridge(generation, start.addMSecs(bridgeMinimum.count()));
            });
        });
    });
}

// Tries to catch the bubble from 0.42 s before the impact, every 0.06 s, until 0.12 s before it; a
// result that comes within 0.05 s of the impact, or for another message, is dropped.
void NewChatHandoff::scheduleFirstMessageCapture(const QString &messageID, const QDateTime &deadline)
{
    resetFirstMessageCoalescence();
    const int generation = m_captureGeneration;
    const qint64 wait = std::max<qint64>(0, clock().now().msecsTo(deadline) - captureLead.count());
    m_captureTimer = clock().singleShot(std::chrono::milliseconds(wait), this,
        [this, generation, messageID, deadline] { attemptCapture(generation, messageID, deadline); });
}

void NewChatHandoff::attemptCapture(int generation, const QString &messageID, const QDateTime &deadline)
{
    if (generation != m_captureGeneration || clock().now().msecsTo(deadline) <= captureCutOff.count())
        return;
    m_captureRequest = { m_captureRequest.number + 1, generation, messageID, deadline };
    Q_EMIT firstMessageCaptureRequested(m_captureRequest.number, messageID, particleBudget);
}

void NewChatHandoff::answerFirstMessageCapture(int request, NewChatCoalescencePointer caught)
{
    const CaptureRequest asked = m_captureRequest;
    if (request != asked.number || asked.generation != m_captureGeneration)
        return;
    // One answer a request.
    ++m_captureRequest.number;
    if (!caught) {
        m_captureTimer = clock().singleShot(captureRetryInterval, this,
            [this, asked] { attemptCapture(asked.generation, asked.messageID, asked.deadline); });
        return;
    }
    if (clock().now().msecsTo(asked.deadline) > captureAcceptanceMargin.count() && m_ejectionID == asked.messageID) {
        m_coalescence = std::move(caught);
        m_isVeiled = true;
        Q_EMIT stateChanged();
    }
}

bool NewChatHandoff::bridgeMayFade() const
{
    const bool movedAway = m_sources.conversation.currentConversationRenderID() != m_presentedID
        && !m_sources.conversation.isComposingNewThread();
    const bool answered = hasVisibleAssistantResponse();
    const bool endedWithoutAnswer = !m_sources.composer.hasActiveRunInCurrentContext() && !answered;
    return movedAway || endedWithoutAnswer || answered;
}

void NewChatHandoff::waitForBridge(int generation, QDateTime deadline)
{
    if (generation != m_handoffGeneration)
        return;
    if (clock().now() < deadline || !bridgeMayFade()) {
        clock().singleShot(
            bridgePollInterval, this, [this, generation, deadline] { waitForBridge(generation, deadline); });
        return;
    }
    m_isBridgeVisible = false;
    Q_EMIT stateChanged();
}
