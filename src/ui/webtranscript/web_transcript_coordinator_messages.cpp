// The coordinator's side of the page's messages, its calls into the page and its navigation rules.

#include "ui/effects/external_links.h"
#include "ui/webtranscript/transcript_document.h"
#include "ui/webtranscript/web_transcript_coordinator.h"

#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>

using namespace Qt::StringLiterals;

namespace {

// Older messages are asked for while the reader is within this many pixels of the page's top.
constexpr double loadOlderScrollTop = 800;

} // namespace

void WebTranscriptCoordinator::receivePageMessage(QStringView name, const QJsonValue &body)
{
    const std::optional<PageMessages::Message> message = PageMessages::read(name, body);
    if (!message)
        return;
    using namespace PageMessages;
    std::visit(
        [this](const auto &read) {
            using T = std::decay_t<decltype(read)>;
            if constexpr (std::is_same_v<T, Lightbox>) {
                Q_EMIT lightboxOpenChanged(read.isOpen);
            } else if constexpr (
                std::is_same_v<T, ScrollState> || std::is_same_v<T, RenderReady> || std::is_same_v<T, PatchPainted>) {
                handle(read);
            } else if constexpr (std::is_same_v<T, SiriBackdrop>) {
                Q_EMIT siriBackdropHeightChanged(read.height);
            } else if constexpr (std::is_same_v<T, SubagentHover>) {
                Q_EMIT subagentHoverChanged(read.payload ? QVariant::fromValue(*read.payload) : QVariant());
            } else if constexpr (std::is_same_v<T, SubagentOpen>) {
                Q_EMIT subagentOpenRequested(read.threadID);
            } else if constexpr (std::is_same_v<T, ReasoningPopover>) {
                Q_EMIT reasoningPresentationChanged(read.payload ? QVariant::fromValue(*read.payload) : QVariant());
            } else if constexpr (std::is_same_v<T, ChangesPopover>) {
                Q_EMIT changesPresentationChanged(read.payload ? QVariant::fromValue(*read.payload) : QVariant());
            } else if constexpr (std::is_same_v<T, LongMessage>) {
                Q_EMIT longMessageRequested(read.messageID);
            } else if constexpr (std::is_same_v<T, OpenLink>) {
                ExternalLinks::open(read.url);
            }
        },
        *message);
}

void WebTranscriptCoordinator::handle(const PageMessages::ScrollState &message)
{
    setPinnedToBottom(message.isPinnedToBottom);
    if (message.pinnedOnly)
        return;
    if (message.isLatestMessageVisible
        && m_state.lastReportedLatestMessageVisibility != message.isLatestMessageVisible) {
        m_state.lastReportedLatestMessageVisibility = message.isLatestMessageVisible;
        Q_EMIT latestMessageVisibilityChanged(*message.isLatestMessageVisible);
    }
    switch (message.persisted) {
    case PageMessages::ScrollState::Persisted::Clear:
        m_state.persistedWebScrollState.reset();
        return;
    case PageMessages::ScrollState::Persisted::Keep:
        return;
    case PageMessages::ScrollState::Persisted::Replace:
        m_state.persistedWebScrollState = message.state;
        break;
    }
    // The page asks again with every report near its top; the owner knows whether a load runs.
    if (message.state.mode == "manual"_L1 && message.state.scrollTop <= loadOlderScrollTop && m_state.hasLoadedPage
        && !m_state.isRenderInFlight && m_canLoadOlderMessages)
        Q_EMIT loadOlderMessagesRequested();
}

void WebTranscriptCoordinator::handle(const PageMessages::RenderReady &message)
{
    // A ready of an earlier load, or of a render whose key a newer decision replaced, changes nothing.
    if (!m_state.pendingRender || m_state.pendingRender->token != message.token)
        return;
    if (!isCurrentRender(m_state.pendingRender->key))
        return;
    const RenderKey key = m_state.pendingRender->key;
    m_state.pendingRender.reset();
    m_state.hasLoadedPage = true;
    m_pageShell = m_sentShell;
    m_state.isRenderInFlight = false;
    if (key.messagesCount > 0) {
        m_state.hasCompletedInitialConversationRender = true;
        if (key.conversationID == m_state.activeConversationID)
            m_state.hasShownActiveConversation = true;
        markOpeningAnimationRendered(key.conversationID);
    }
    // After the first screen, the render of every message.
    if (std::exchange(m_state.hasDeferredRender, false) || m_state.firstRenderedIndex > 0)
        scheduleUpdate();
    if (m_state.deferredPresentationEntrance && m_webView) {
        const bool force = *m_state.deferredPresentationEntrance;
        m_state.deferredPresentationEntrance.reset();
        playPresentationEntrance(force);
    }
    applySeismicPresentation();
    Q_EMIT renderReady();
    runScript(u"window.cvNotifyScrollState?.()"_s);
    // The stream went on while the page loaded: the last row catches up.
    const RenderKey &now = *m_state.lastRenderKey;
    if ((now.lastMessageTextLength != key.lastMessageTextLength
            || now.lastAssistantResponseTextLength != key.lastAssistantResponseTextLength
            || now.lastMessageRuntimeFingerprint != key.lastMessageRuntimeFingerprint)
        && !m_content.messages.isEmpty())
        sendStreamingPatch();
}

void WebTranscriptCoordinator::setPinnedToBottom(bool pinned)
{
    m_state.isPinnedToBottom = pinned;
    if (m_state.lastReportedPinnedToBottom == pinned)
        return;
    m_state.lastReportedPinnedToBottom = pinned;
    Q_EMIT pinnedToBottomChanged(pinned);
}

void WebTranscriptCoordinator::markOpeningAnimationRendered(const QString &conversationID)
{
    if (m_state.openingAnimationConversationID != conversationID)
        return;
    m_state.openingAnimationHasRenderedInitialLoad = true;
    m_state.openingAnimationGraceDeadline = m_clock->now().addMSecs(openingAnimationGraceMilliseconds);
}

bool WebTranscriptCoordinator::isOpeningAnimationActive(const QString &conversationID, const QDateTime &now)
{
    if (m_state.openingAnimationConversationID != conversationID)
        return false;
    if (!m_state.openingAnimationHasRenderedInitialLoad)
        return true;
    if (now < m_state.openingAnimationGraceDeadline)
        return true;
    clearOpeningAnimation();
    return false;
}

void WebTranscriptCoordinator::cancelOpeningAnimation(const QString &conversationID)
{
    if (m_state.openingAnimationConversationID == conversationID)
        clearOpeningAnimation();
}

void WebTranscriptCoordinator::clearOpeningAnimation()
{
    m_state.openingAnimationConversationID.reset();
    m_state.openingAnimationHasRenderedInitialLoad = false;
    m_state.openingAnimationGraceDeadline = QDateTime();
}

void WebTranscriptCoordinator::applySeismicPresentation()
{
    runScript(u"window.cvSetSeismicPresentation?.("_s
        + TranscriptDocument::scriptLiteral(m_state.seismicMessageID.value_or(QString())) + u", "_s
        + (m_state.holdsSeismicReplies ? u"true"_s : u"false"_s) + u", "_s
        + (m_state.veilsSeismicMessage ? u"true"_s : u"false"_s) + u");"_s);
}

void WebTranscriptCoordinator::playPresentationEntrance(bool force)
{
    runScript(u"if (window.cvPlayPresentationEntrance) {\n  window.cvPlayPresentationEntrance("_s
        + (force ? u"true"_s : u"false"_s) + u");\n}"_s);
}

void WebTranscriptCoordinator::handleNavigationRequest(QWebEngineNavigationRequest *request)
{
    if (!request)
        return;
    const QUrl url = request->url();
    if (request->isMainFrame()) {
        if (url.adjusted(QUrl::RemoveFragment) == m_documentUrl && !m_documentUrl.isEmpty()) {
            request->accept();
            return;
        }
        // A link the user clicked reaches the application as a message of the page (cvOpenLink).
        request->reject();
        return;
    }
    // Visualisation frames hold their document inline; a frame never navigates anywhere else.
    if (url == QUrl(u"about:srcdoc"_s))
        request->accept();
    else
        request->reject();
}

void WebTranscriptCoordinator::handleNewWindowRequest(QWebEngineNewWindowRequest *request)
{
    // No window is ever opened for the page: left unanswered, the request opens nothing. Links the
    // user clicks reach the application as a message of the page instead.
    Q_UNUSED(request)
}

void WebTranscriptCoordinator::handleRenderProcessTerminated()
{
    m_state.lastRenderKey.reset();
    m_state.pendingRender.reset();
    m_state.hasLoadedPage = false;
    m_state.isRenderInFlight = false;
    m_state.hasDeferredRender = false;
    m_pageShell.reset();
    m_documentBehind = false;
    scheduleUpdate();
}
