#include "ui/webtranscript/web_transcript_coordinator.h"

#include "model/uuid_text.h"
#include "model/when_ready.h"
#include "ui/effects/motion_preferences.h"
#include "ui/effects/render_capabilities.h"
#include "ui/effects/web_view_accessibility.h"
#include "ui/webtranscript/document_cache.h"
#include "ui/webtranscript/first_screen.h"
#include "ui/webtranscript/page_url_schemes.h"
#include "ui/webtranscript/render_fingerprints.h"
#include "ui/webtranscript/streaming_patch.h"
#include "ui/webtranscript/transcript_page_bridge.h"
#include "ui/webtranscript/transcript_page_profile.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QQmlWebChannel>
#include <QQuickItem>
#include <QScreen>
#include <QUuid>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

WebTranscriptCoordinator::WebTranscriptCoordinator(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
    , m_channel(new QQmlWebChannel(this))
    , m_bridge(new TranscriptPageBridge(*this))
{
    m_bridge->setParent(this);
    m_channel->registerObject(u"cvBridge"_s, m_bridge);
    connect(this, &WebTranscriptCoordinator::layoutChanged, this, &WebTranscriptCoordinator::scheduleUpdate);
    // The desktop's reduced-motion wish reaches the page, which the engine itself does not tell.
    connect(&MotionPreferences::instance(), &MotionPreferences::reduceMotionChanged, this, [this] {
        runScript(u"window.cvSetReducedMotion?.("_s
            + (MotionPreferences::instance().reduceMotion() ? u"true"_s : u"false"_s) + u");"_s);
    });
    // Where the window draws without a GPU, so does the page: its reveals take their plain form.
    connect(&RenderCapabilities::instance(), &RenderCapabilities::usesPlainEffectsChanged, this, [this] {
        runScript(u"window.cvSetPlainEffects?.("_s
            + (RenderCapabilities::instance().usesPlainEffects() ? u"true"_s : u"false"_s) + u");"_s);
    });
    scheduleUpdate();
}

WebTranscriptCoordinator::~WebTranscriptCoordinator()
{
    if (!m_publishedToken.isEmpty())
        TranscriptPageProfile::withdrawDocument(m_publishedToken);
}

void WebTranscriptCoordinator::setWebView(QQuickItem *webView)
{
    if (m_webView == webView)
        return;
    m_webView = webView;
    resetPatchPacing();
    m_pageShell.reset();
    if (m_webView) {
        // File drops belong to the window, which attaches them to the composer.
        m_webView->setFlag(QQuickItem::ItemAcceptsDrops, false);
        // Assistive technology finds the page's nodes where the page draws them.
        WebViewAccessibility::adopt(m_webView);
        // A document the page had moved on from is not shown again: the view renders anew.
        if (m_documentBehind)
            handleRenderProcessTerminated();
        else if (!m_documentUrl.isEmpty())
            m_webView->setProperty("url", m_documentUrl);
    }
    Q_EMIT webViewChanged();
}

QQuickWebEngineProfile *WebTranscriptCoordinator::profile() const
{
    return TranscriptPageProfile::profile();
}

void WebTranscriptCoordinator::setContent(const WebTranscriptContent &content)
{
    // No comparison with the old value: the render key decides, at the cost of counts and hashes.
    m_content = content;
    Q_EMIT contentChanged();
    scheduleUpdate();
}

WebTranscriptLayout WebTranscriptCoordinator::layout() const
{
    WebTranscriptLayout layout;
    layout.bottomPadding = m_bottomPadding;
    layout.topPadding = m_topPadding;
    layout.transcriptMaxWidth = m_transcriptMaxWidth;
    layout.transcriptSideInset = m_transcriptSideInset;
    layout.scrollToBottomToken = m_scrollToBottomToken;
    layout.reasoningPopoverIsPresented = m_reasoningPopoverIsPresented;
    layout.changesPopoverIsPresented = m_changesPopoverIsPresented;
    layout.suppressesOpeningHistoryAnimation = m_suppressesOpeningHistoryAnimation;
    if (m_hasPresentationRelease)
        layout.presentationRelease
            = ChatTranscriptPresentationRelease{ m_presentationReleaseToken, m_presentationReleaseIsPresenting };
    layout.showsTopBackdropProgressiveBlur = m_showsTopBackdropProgressiveBlur;
    if (!m_seismicMessageID.isEmpty())
        layout.seismicMessageID = m_seismicMessageID;
    layout.holdsSeismicReplies = m_holdsSeismicReplies;
    layout.veilsSeismicMessage = m_veilsSeismicMessage;
    layout.canLoadOlderMessages = m_canLoadOlderMessages;
    return layout;
}

void WebTranscriptCoordinator::scheduleUpdate()
{
    // Several inputs usually change together: one update runs for all of them.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QMetaObject::invokeMethod(this, &WebTranscriptCoordinator::update, Qt::QueuedConnection);
}

void WebTranscriptCoordinator::updateNow()
{
    update();
}

void WebTranscriptCoordinator::update()
{
    m_updateScheduled = false;
    applyPageState();
    if (!m_state.activeConversationID || *m_state.activeConversationID != m_content.conversationID)
        applyConversationSwitch();
    // Until the page has drawn the conversation, it renders only what fills the first screen.
    m_state.firstRenderedIndex = m_state.hasShownActiveConversation
        ? 0
        : FirstScreen::firstRenderedIndex(m_content.messages, viewportHeight(), contentWidth());

    const std::optional<RenderKey> previous = m_state.lastRenderKey;
    const QDateTime now = m_clock->now();
    const std::optional<ComposerSendLiftOff> liftOff = RenderFingerprints::effectiveSendLiftOff(m_content, now);
    if (liftOff)
        cancelOpeningAnimation(m_content.conversationID);
    const bool opening = isOpeningAnimationActive(m_content.conversationID, now);
    decideRender(renderKey(entryAnimationMode(opening, liftOff.has_value()), previous, liftOff), previous);
}

// The seismic marks, the popover resets and the presentation entrance, as the pane last set them.
void WebTranscriptCoordinator::applyPageState()
{
    const WebTranscriptLayout current = layout();
    if (current.seismicMessageID != m_state.seismicMessageID
        || current.holdsSeismicReplies != m_state.holdsSeismicReplies
        || current.veilsSeismicMessage != m_state.veilsSeismicMessage) {
        m_state.seismicMessageID = current.seismicMessageID;
        m_state.holdsSeismicReplies = current.holdsSeismicReplies;
        m_state.veilsSeismicMessage = current.veilsSeismicMessage;
        applySeismicPresentation();
    }
    // The page's own pill state is reset when the native card closes; nothing is sent when one opens.
    if (m_state.lastReasoningPopoverPresentationState != current.reasoningPopoverIsPresented) {
        m_state.lastReasoningPopoverPresentationState = current.reasoningPopoverIsPresented;
        if (!current.reasoningPopoverIsPresented)
            runScript(
                u"if (window.cvResetReasoningPopoverPresentation) { window.cvResetReasoningPopoverPresentation(); }"_s);
    }
    if (m_state.lastChangesPopoverPresentationState != current.changesPopoverIsPresented) {
        m_state.lastChangesPopoverPresentationState = current.changesPopoverIsPresented;
        if (!current.changesPopoverIsPresented)
            runScript(
                u"if (window.cvResetChangesPopoverPresentation) { window.cvResetChangesPopoverPresentation(); }"_s);
    }
    if (const std::optional<ChatTranscriptPresentationRelease> release = current.presentationRelease;
        release && release->token != m_state.lastPresentationEntranceToken) {
        m_state.lastPresentationEntranceToken = release->token;
        if (release->token > 0) {
            if (m_state.hasLoadedPage && !m_state.isRenderInFlight) {
                m_state.deferredPresentationEntrance.reset();
                playPresentationEntrance(release->isPresenting);
            } else {
                m_state.deferredPresentationEntrance = release->isPresenting;
            }
        }
    }
}

void WebTranscriptCoordinator::applyConversationSwitch()
{
    m_state.activeConversationID = m_content.conversationID;
    m_state.openingAnimationConversationID = m_content.conversationID;
    m_state.hasCompletedInitialConversationRender = false;
    m_state.hasShownActiveConversation = false;
    m_state.openingAnimationHasRenderedInitialLoad = false;
    m_state.openingAnimationGraceDeadline = QDateTime();
    m_state.isPinnedToBottom = true;
    m_state.lastReportedPinnedToBottom.reset();
    m_state.lastReportedLatestMessageVisibility.reset();
    m_state.persistedWebScrollState.reset();
}

EntryAnimationMode WebTranscriptCoordinator::entryAnimationMode(bool opening, bool hasLiftOff) const
{
    if (m_suppressesOpeningHistoryAnimation) {
        return m_hasPresentationRelease && !m_state.hasCompletedInitialConversationRender
            ? EntryAnimationMode::DeckPresentation
            : EntryAnimationMode::LatestOnly;
    }
    if (hasLiftOff)
        return EntryAnimationMode::LatestOnly;
    if (opening || !m_state.hasCompletedInitialConversationRender)
        return EntryAnimationMode::OpeningHistory;
    return EntryAnimationMode::LatestOnly;
}

RenderKey WebTranscriptCoordinator::renderKey(EntryAnimationMode mode, const std::optional<RenderKey> &previous,
    const std::optional<ComposerSendLiftOff> &liftOff) const
{
    const QList<ChatMessage> messages = renderedMessages();
    RenderKey key;
    key.conversationID = m_content.conversationID;
    key.renderCacheIdentity = m_content.renderCacheIdentity;
    key.projectFolder = m_content.projectFolder;
    key.messagesCount = int(messages.size());
    key.lastMessageID = messages.isEmpty() ? QString() : messages.constLast().id;
    key.messageWindowFingerprint = RenderFingerprints::messageWindowFingerprint(messages);
    key.lastMessageTextLength = messages.isEmpty() ? 0 : messages.constLast().text.size();
    key.lastAssistantResponseTextLength = RenderFingerprints::lastAssistantResponseTextLength(messages);
    key.bottomPadding = int(std::trunc(m_bottomPadding));
    key.topPadding = int(std::trunc(m_topPadding));
    key.progressRowShimmerEnabled = m_content.progressRowShimmerEnabled;
    key.markdownEnabled = m_content.markdownEnabled;
    key.showImagesEnabled = m_content.showImagesEnabled;
    key.transcriptMaxWidth = int(std::trunc(m_transcriptMaxWidth));
    key.transcriptSideInset = int(std::trunc(m_transcriptSideInset));
    key.showsTopBackdropProgressiveBlur = m_showsTopBackdropProgressiveBlur;
    key.entryAnimationMode = mode;
    key.latestAnimatedRowCount = RenderFingerprints::latestAnimatedRowCount(
        liftOff, m_content, mode, previous, key.lastAssistantResponseTextLength);
    if (liftOff) {
        key.sendLiftOffMessageID = liftOff->messageID;
        key.sendLiftOffStartedAtMilliseconds = RenderFingerprints::liftOffMilliseconds(liftOff->startedAt);
    }
    key.lastMessageRuntimeFingerprint = RenderFingerprints::lastMessageRuntimeFingerprint(m_content);
    key.lastRunStateFingerprint = RenderFingerprints::lastRunStateFingerprint(m_content);
    key.spawnedSubagentsFingerprint
        = RenderFingerprints::spawnedSubagentsFingerprint(m_content.spawnedSubagentsByRunID);
    key.planStateFingerprint = RenderFingerprints::planStateFingerprint(messages);
    return key;
}

void WebTranscriptCoordinator::decideRender(const RenderKey &key, const std::optional<RenderKey> &previous)
{
    const bool stableUnchanged = previous && StableRenderKey(*previous) == StableRenderKey(key);
    if (previous && *previous != key && stableUnchanged && previous->lastMessageTextLength == key.lastMessageTextLength
        && previous->lastAssistantResponseTextLength == key.lastAssistantResponseTextLength
        && previous->lastMessageRuntimeFingerprint == key.lastMessageRuntimeFingerprint) {
        // Only the cache identity, the entry animation or the lift-off changed. A render in flight
        // keeps its key, so that it still completes.
        if (!m_state.isRenderInFlight)
            m_state.lastRenderKey = key;
        checkScrollToken();
        return;
    }
    if (previous && *previous == key) {
        checkScrollToken();
        return;
    }
    // Until the page has drawn anything of the conversation on show, a render of it in flight is
    // drawn before a newer one starts: an opening thread's load brings more in steps (its latest
    // messages, the whole window, its runs), and a page started over at each step would show
    // nothing until the last. The newer render starts once the page reports this one drawn.
    if (m_state.isRenderInFlight && !m_state.hasShownActiveConversation && !stableUnchanged && previous
        && previous->messagesCount > 0 && previous->conversationID == key.conversationID) {
        m_state.hasDeferredRender = true;
        return;
    }
    m_state.lastRenderKey = key;
    if (stableUnchanged && !m_content.messages.isEmpty()) {
        // A render in flight is not started again for text that grew: on a machine where a render
        // takes longer than the stream's next words, a page that starts over would never show the
        // answer. The render completes, and the page catches up with a patch once it is ready.
        if (m_state.isRenderInFlight)
            return;
        if (m_state.hasLoadedPage) {
            sendStreamingPatch();
            return;
        }
    }
    const bool tokenIsNew = m_state.lastScrollToken != m_scrollToBottomToken;
    startFullRender(m_state.isPinnedToBottom || tokenIsNew, !tokenIsNew);
}

void WebTranscriptCoordinator::checkScrollToken()
{
    if (m_state.lastScrollToken == m_scrollToBottomToken)
        return;
    m_state.lastScrollToken = m_scrollToBottomToken;
    runScript(u"(function () {\n"
              "  if (window.cvScrollToBottom) { window.cvScrollToBottom(true); }\n"
              "  else { window.scrollTo(0, document.body.scrollHeight); }\n"
              "  if (window.cvNotifyScrollState) { window.cvNotifyScrollState(); }\n"
              "})();"_s);
}

QList<ChatMessage> WebTranscriptCoordinator::renderedMessages() const
{
    const qsizetype first = std::clamp<qsizetype>(m_state.firstRenderedIndex, 0, m_content.messages.size());
    return first == 0 ? m_content.messages : m_content.messages.sliced(first);
}

double WebTranscriptCoordinator::viewportHeight() const
{
    constexpr double fallback = 1000; // before the view has its size
    return m_webView && m_webView->height() > 0 ? m_webView->height() : fallback;
}

double WebTranscriptCoordinator::contentWidth() const
{
    return m_webView && m_webView->width() > 0
        ? std::min(m_webView->width(), std::min(m_transcriptMaxWidth, m_webView->width() - 2 * m_transcriptSideInset))
        : m_transcriptMaxWidth;
}

MessageContentHtml::RenderSettings WebTranscriptCoordinator::renderSettings() const
{
    MessageContentHtml::RenderSettings settings;
    settings.runLiveStateByRunID = m_content.runLiveStateByRunID;
    settings.spawnedSubagentsByRunID = m_content.spawnedSubagentsByRunID;
    settings.progressRowShimmerEnabled = m_content.progressRowShimmerEnabled;
    settings.markdownEnabled = m_content.markdownEnabled;
    settings.showImagesEnabled = m_content.showImagesEnabled;
    settings.projectFolder = m_content.projectFolder;
    return settings;
}

// Results of background work come back through the application object, which outlives every
// coordinator; the coordinator itself is reached through a guarded pointer and may be gone by then.
void WebTranscriptCoordinator::startFullRender(bool autoScroll, bool restoreScroll)
{
    if (!m_state.lastRenderKey)
        return;
    const RenderKey key = *m_state.lastRenderKey;
    const int scrollToken = m_scrollToBottomToken;
    if (const std::optional<std::shared_ptr<const TranscriptDocument::Built>> cached
        = DocumentCache::shared().value(HTMLCacheKey(key))) {
        m_fullRenderGeneration = ++m_state.operationGeneration;
        loadTranscriptDocument(**cached, {}, key, scrollToken, autoScroll, restoreScroll);
        return;
    }
    const int generation = ++m_state.operationGeneration;
    m_fullRenderGeneration = generation;
    m_state.isRenderInFlight = true;
    if (key.messagesCount > 0)
        m_state.hasCompletedInitialConversationRender = true;
    m_state.hasLoadedPage = false;
    m_state.pendingRender.reset();

    TranscriptDocument::Input input;
    input.messages = renderedMessages();
    input.settings = renderSettings();
    input.bottomPadding = m_bottomPadding;
    input.topPadding = m_topPadding;
    input.transcriptMaxWidth = m_transcriptMaxWidth;
    input.transcriptSideInset = m_transcriptSideInset;
    input.entryAnimationMode = key.entryAnimationMode;
    input.latestAnimatedRowCount = key.latestAnimatedRowCount;
    input.sendLiftOffMessageID = key.sendLiftOffMessageID;
    input.sendLiftOffStartedAtMilliseconds = key.sendLiftOffStartedAtMilliseconds;
    const QScreen *screen = QGuiApplication::primaryScreen();
    input.screenScale = screen ? screen->devicePixelRatio() : 2;
    input.now = m_clock->now();
    // For a page that has a shell loaded, the worker also writes the transcript as script text, in
    // case the render can be fed into it.
    thenWithin(this, QtConcurrent::run([input = std::move(input), shell = m_pageShell] {
        BuiltRender built{ std::make_shared<const TranscriptDocument::Built>(TranscriptDocument::build(input)), {} };
        if (shell == built.document->shellHash)
            built.transcript = TranscriptDocument::transcriptLiteral(*built.document);
        return built;
    }),
        [this, generation, key, scrollToken, autoScroll, restoreScroll](const BuiltRender &built) {
            completeFullRender(generation, key, built, scrollToken, autoScroll, restoreScroll);
        });
}

void WebTranscriptCoordinator::completeFullRender(int generation, const RenderKey &key, const BuiltRender &built,
    int scrollToken, bool autoScroll, bool restoreScroll)
{
    // A newer render or patch has started since, or a newer decision is pending: it completes the work.
    if (generation != m_state.operationGeneration || !isCurrentRender(key))
        return;
    DocumentCache::store(HTMLCacheKey(key), built.document);
    loadTranscriptDocument(*built.document, built.transcript, key, scrollToken, autoScroll, restoreScroll);
}

bool WebTranscriptCoordinator::isCurrentRender(const RenderKey &key) const
{
    return m_state.lastRenderKey && StableRenderKey(*m_state.lastRenderKey) == StableRenderKey(key);
}

void WebTranscriptCoordinator::loadTranscriptDocument(const TranscriptDocument::Built &document,
    const QString &transcript, const RenderKey &key, int scrollToken, bool autoScroll, bool restoreScroll)
{
    TranscriptDocument::LoadValues values;
    values.renderToken = UuidText::random();
    if (restoreScroll)
        values.restoredScrollState = m_state.persistedWebScrollState;
    values.autoScrollOnLoad = autoScroll;
    values.seismicMessageID = m_state.seismicMessageID;
    values.holdsSeismicReplies = m_state.holdsSeismicReplies;
    values.veilsSeismicMessage = m_state.veilsSeismicMessage;
    values.reduceMotion = MotionPreferences::instance().reduceMotion();
    values.plainEffects = RenderCapabilities::instance().usesPlainEffects();

    // A page that has the same shell loaded takes the render as a script: loading the page anew
    // would cost its styles, scripts and start again before it shows a row.
    const bool feeds = m_webView && m_pageShell == document.shellHash;
    if (!feeds) {
        if (!m_publishedToken.isEmpty())
            TranscriptPageProfile::withdrawDocument(m_publishedToken);
        m_publishedToken = values.renderToken;
        TranscriptPageProfile::publishDocument(values.renderToken, TranscriptDocument::filled(document, values));
        m_pageShell.reset();
    }
    m_sentShell = document.shellHash;
    m_documentBehind = feeds;

    m_state.pendingRender = PendingRender{ values.renderToken, key };
    m_state.hasLoadedPage = false;
    m_state.isRenderInFlight = true;
    m_state.lastScrollToken = scrollToken;
    QMetaObject::invokeMethod(this, &WebTranscriptCoordinator::renderStarted, Qt::QueuedConnection);
    // The page starts over: no patch of what it showed is awaited any more.
    resetPatchPacing();
    if (feeds) {
        runScript(TranscriptDocument::renderScript(
            transcript.isEmpty() ? TranscriptDocument::transcriptLiteral(document) : transcript, values));
        return;
    }
    m_documentUrl = PageUrlSchemes::documentUrl(values.renderToken);
    if (m_webView)
        m_webView->setProperty("url", m_documentUrl);
}

void WebTranscriptCoordinator::sendStreamingPatch()
{
    const int generation = ++m_state.operationGeneration;
    Q_EMIT streamingPatchStarted();
    thenWithin(this, QtConcurrent::run([message = m_content.messages.constLast(), settings = renderSettings()] {
        return StreamingPatch::rowHTML(message, settings);
    }),
        [this, generation](const QString &row) { applyStreamingPatchRow(generation, row); });
}

void WebTranscriptCoordinator::applyStreamingPatchRow(int generation, const QString &row)
{
    // The row it patches may already have been replaced by a full render, or a newer patch may
    // have been sent. A patch overtaken only by newer requests still goes: while the row grows
    // faster than its HTML is built, each finished patch shows more than the page has.
    if (generation <= m_fullRenderGeneration || generation <= m_sentPatchGeneration)
        return;
    // One patch at a time, paced by the page's frames: while one runs or waits to be drawn, the
    // newest waits and older ones are dropped (each carries the whole row, so the newest holds
    // everything that arrived), and a page slower than the stream falls behind by one patch, never
    // by a queue of them.
    if (m_patchPacing.inPage) {
        if (!m_patchPacing.waiting || m_patchPacing.waiting->generation < generation)
            m_patchPacing.waiting = PatchRow{ generation, row };
        return;
    }
    runPatchScript(generation, row);
}

void WebTranscriptCoordinator::runPatchScript(int generation, const QString &row)
{
    m_sentPatchGeneration = generation;
    QQmlEngine *engine = m_webView ? qmlEngine(m_webView) : nullptr;
    if (!engine) {
        // No callback to hear that the page lacked a row: the whole row goes.
        runScript(StreamingPatch::wholeRowScript(row, generation));
        return;
    }
    // The page keeps the row of the last patch it was sent: this one brings only what follows the
    // start the two share, so a long answer's patch costs what changed, not the answer's length.
    QString script;
    if (const std::optional<PatchRow> &base = m_patchPacing.sent) {
        const qsizetype kept = StreamingPatch::sharedStartLength(base->html, row);
        script = StreamingPatch::changedEndScript(base->generation, kept, QStringView(row).sliced(kept), generation);
    } else {
        script = StreamingPatch::wholeRowScript(row, generation);
    }
    m_patchPacing.sent = PatchRow{ generation, row };
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    const QJSValue applied
        = engine
              ->evaluate(u"(function (coordinator, generation) { return function (applied) {"
                         " coordinator.streamingPatchApplied(generation, applied !== false); }; })"_s)
              .call({ engine->newQObject(this), generation });
    m_patchPacing.inPage = generation;
    QMetaObject::invokeMethod(m_webView, "runJavaScript",
        Q_ARG(QString, StreamingPatch::reportingDrawn(script, generation)), Q_ARG(QJSValue, applied));
}

void WebTranscriptCoordinator::streamingPatchApplied(int generation, bool applied)
{
    if (m_patchPacing.inPage != generation)
        return;
    // A page without the row the patch was built on (its document was replaced meanwhile) takes
    // the whole row at once.
    if (!applied && m_patchPacing.sent && m_patchPacing.sent->generation == generation) {
        const QString row = std::exchange(m_patchPacing.sent, std::nullopt)->html;
        m_patchPacing.inPage = 0;
        runPatchScript(generation, row);
        return;
    }
    // The page reports the patch drawn from its next frame; one that never does (no frames, no
    // channel) takes the next patch after a while all the same.
    m_patchPaintWait.cancel();
    m_patchPaintWait = m_clock->singleShot(std::chrono::milliseconds(patchPaintWaitMilliseconds), this,
        [this, generation] { streamingPatchPainted(generation); });
}

void WebTranscriptCoordinator::streamingPatchPainted(int generation)
{
    // A report of a patch the page no longer runs (a new page, or one the wait gave up on) changes
    // nothing.
    if (generation == 0 || m_patchPacing.inPage != generation)
        return;
    m_patchPaintWait.cancel();
    m_patchPacing.inPage = 0;
    if (!m_patchPacing.waiting)
        return;
    const PatchRow waiting = *std::exchange(m_patchPacing.waiting, std::nullopt);
    if (waiting.generation > m_fullRenderGeneration && waiting.generation > m_sentPatchGeneration)
        runPatchScript(waiting.generation, waiting.html);
}

void WebTranscriptCoordinator::resetPatchPacing()
{
    m_patchPaintWait.cancel();
    m_patchPacing = PatchPacing();
}

void WebTranscriptCoordinator::closeLightbox()
{
    runScript(u"cvCloseLightbox();"_s);
}

void WebTranscriptCoordinator::runScript(const QString &script)
{
    if (m_webView)
        QMetaObject::invokeMethod(m_webView, "runJavaScript", Q_ARG(QString, script));
}
