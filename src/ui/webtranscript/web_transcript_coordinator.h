#pragma once

#include "platform/clock.h"
#include "ui/webtranscript/page_messages.h"
#include "ui/webtranscript/persisted_web_scroll_state.h"
#include "ui/webtranscript/render_keys.h"
#include "ui/webtranscript/transcript_document.h"
#include "viewmodel/transcript/web_transcript_input.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlWebChannel>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QUrl>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>

#include <memory>
#include <optional>

class TranscriptPageBridge;

// The host's own values: the pane's layout, its popovers and presentation requests.
struct WebTranscriptLayout {
    double bottomPadding = 0; // below the last row, in pixels
    double topPadding = 0; // above the first row
    double transcriptMaxWidth = 760; // of the transcript column
    double transcriptSideInset = 0; // kept clear each side of the column, which the page narrows by it
    int scrollToBottomToken = 0; // each new value asks for one scroll to the bottom
    bool reasoningPopoverIsPresented = false;
    bool changesPopoverIsPresented = false;
    bool suppressesOpeningHistoryAnimation = false;
    std::optional<ChatTranscriptPresentationRelease> presentationRelease;
    bool showsTopBackdropProgressiveBlur = false;
    std::optional<QString> seismicMessageID;
    bool holdsSeismicReplies = false;
    bool veilsSeismicMessage = false;
    bool canLoadOlderMessages = false; // older messages are hidden and the page may ask for them

    bool operator==(const WebTranscriptLayout &) const = default;
};

// Shows one conversation as the transcript page in a web view, and keeps it current. On every change
// of its inputs it computes the render key and either leaves the page alone, patches the newest row
// in place while an answer streams, or has the whole document built off the GUI thread and loads it
// (documents are shared through the process-wide cache). It receives the page's messages over the
// web channel and reports them as signals; it refuses every navigation of the page, opening links
// outside instead. Results of work that a newer render or patch has overtaken are dropped by the
// operation generation. GUI thread only.
class WebTranscriptCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *webView READ webView WRITE setWebView NOTIFY webViewChanged)
    Q_PROPERTY(QQmlWebChannel *channel READ channel CONSTANT)
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)
    Q_PROPERTY(WebTranscriptContent content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(double bottomPadding MEMBER m_bottomPadding NOTIFY layoutChanged)
    Q_PROPERTY(double topPadding MEMBER m_topPadding NOTIFY layoutChanged)
    Q_PROPERTY(double transcriptMaxWidth MEMBER m_transcriptMaxWidth NOTIFY layoutChanged)
    Q_PROPERTY(double transcriptSideInset MEMBER m_transcriptSideInset NOTIFY layoutChanged)
    Q_PROPERTY(int scrollToBottomToken MEMBER m_scrollToBottomToken NOTIFY layoutChanged)
    Q_PROPERTY(bool reasoningPopoverIsPresented MEMBER m_reasoningPopoverIsPresented NOTIFY layoutChanged)
    Q_PROPERTY(bool changesPopoverIsPresented MEMBER m_changesPopoverIsPresented NOTIFY layoutChanged)
    Q_PROPERTY(bool suppressesOpeningHistoryAnimation MEMBER m_suppressesOpeningHistoryAnimation NOTIFY layoutChanged)
    Q_PROPERTY(bool hasPresentationRelease MEMBER m_hasPresentationRelease NOTIFY layoutChanged)
    Q_PROPERTY(int presentationReleaseToken MEMBER m_presentationReleaseToken NOTIFY layoutChanged)
    Q_PROPERTY(bool presentationReleaseIsPresenting MEMBER m_presentationReleaseIsPresenting NOTIFY layoutChanged)
    Q_PROPERTY(bool showsTopBackdropProgressiveBlur MEMBER m_showsTopBackdropProgressiveBlur NOTIFY layoutChanged)
    Q_PROPERTY(QString seismicMessageID MEMBER m_seismicMessageID NOTIFY layoutChanged) // empty: none
    Q_PROPERTY(bool holdsSeismicReplies MEMBER m_holdsSeismicReplies NOTIFY layoutChanged)
    Q_PROPERTY(bool veilsSeismicMessage MEMBER m_veilsSeismicMessage NOTIFY layoutChanged)
    Q_PROPERTY(bool canLoadOlderMessages MEMBER m_canLoadOlderMessages NOTIFY layoutChanged)

public:
    // A loaded page whose render-ready report is awaited.
    struct PendingRender {
        QString token;
        RenderKey key;
    };

    // What the coordinator knows of the page and its renders.
    struct State {
        std::optional<RenderKey> lastRenderKey; // the newest decision, maybe newer than the page
        std::optional<int> lastScrollToken;
        std::optional<bool> lastReasoningPopoverPresentationState;
        std::optional<bool> lastChangesPopoverPresentationState;
        int lastPresentationEntranceToken = 0;
        std::optional<QString> seismicMessageID;
        bool holdsSeismicReplies = false;
        bool veilsSeismicMessage = false;
        std::optional<bool> deferredPresentationEntrance; // its force flag
        std::optional<QString> activeConversationID;
        bool isPinnedToBottom = true;
        bool hasCompletedInitialConversationRender = false;
        int operationGeneration = 0; // each full render and streaming patch takes the next value
        std::optional<bool> lastReportedPinnedToBottom;
        std::optional<bool> lastReportedLatestMessageVisibility;
        std::optional<PersistedWebScrollState> persistedWebScrollState;
        std::optional<PendingRender> pendingRender;
        bool isRenderInFlight = false;
        bool hasLoadedPage = false;
        // The page has drawn a render with messages of the conversation on show.
        bool hasShownActiveConversation = false;
        // A newer render waits for the one in flight to be drawn (see decideRender).
        bool hasDeferredRender = false;
        // The first of the messages the newest decision renders: until the page has drawn the
        // conversation, only the latest that fill the first screen.
        qsizetype firstRenderedIndex = 0;
        std::optional<QString> openingAnimationConversationID;
        bool openingAnimationHasRenderedInitialLoad = false;
        QDateTime openingAnimationGraceDeadline;
    };

    static constexpr int openingAnimationGraceMilliseconds = 420;
    // How long a page whose streaming patch has run may take to report it drawn: after that the next
    // patch goes anyway (a page that cannot report, or draws no frames, still takes the newest).
    static constexpr int patchPaintWaitMilliseconds = 500;

    // A streaming patch's row: one waiting for the page to draw the patch before it, or the row of
    // the last patch the page was sent, which the page keeps to build the next one from.
    struct PatchRow {
        int generation = 0;
        QString html;
    };
    // Streaming patches between the coordinator and the page: one at a time, from the moment its
    // script is sent until the page reports it drawn.
    struct PatchPacing {
        int inPage = 0; // the generation of the patch the page runs or draws; 0 when none
        std::optional<PatchRow> waiting; // the newest patch built meanwhile
        std::optional<PatchRow> sent; // the last patch sent to this page
    };

    explicit WebTranscriptCoordinator(QObject *parent = nullptr);
    ~WebTranscriptCoordinator() override;

    QQuickItem *webView() const { return m_webView; }
    void setWebView(QQuickItem *webView);
    QQmlWebChannel *channel() const { return m_channel; }
    QQuickWebEngineProfile *profile() const;
    const WebTranscriptContent &content() const { return m_content; }
    void setContent(const WebTranscriptContent &content);
    WebTranscriptLayout layout() const;
    const State &state() const { return m_state; }
    // The address of the document the page shows or is loading; empty before the first load.
    QUrl documentUrl() const { return m_documentUrl; }

    // The clock of the opening animation and the send lift-off (tests give a virtual one).
    void setClock(Clock &clock) { m_clock = &clock; }

    // Runs the update now instead of on the next turn of the event loop.
    Q_INVOKABLE void updateNow();

    // A message the page posted, by name; validated here.
    void receivePageMessage(QStringView name, const QJsonValue &body);

    // The web view's requests: navigation is allowed only to the document itself (a frame only to
    // its srcdoc), and no window is opened; a link the user clicks reaches the coordinator as the
    // page's cvOpenLink message and opens outside.
    Q_INVOKABLE void handleNavigationRequest(QWebEngineNavigationRequest *request);
    Q_INVOKABLE void handleNewWindowRequest(QWebEngineNewWindowRequest *request);
    // The page's process ended: the next update renders the page again.
    Q_INVOKABLE void handleRenderProcessTerminated();
    // The page has run the script of that streaming patch (the page's own callback); `applied` is
    // false when the page did not hold the row the patch was built on.
    Q_INVOKABLE void streamingPatchApplied(int generation, bool applied);
    const PatchPacing &patchPacing() const { return m_patchPacing; }
    // Closes the image the page shows full size; the page reports it closed (lightboxOpenChanged).
    Q_INVOKABLE void closeLightbox();

Q_SIGNALS:
    void webViewChanged();
    void contentChanged();
    void layoutChanged();
    void lightboxOpenChanged(bool open);
    void pinnedToBottomChanged(bool pinned);
    void latestMessageVisibilityChanged(bool visible);
    void siriBackdropHeightChanged(double height);
    void renderStarted();
    void renderReady();
    // A streaming patch of the newest row was decided; its script follows from a worker.
    void streamingPatchStarted();
    void subagentHoverChanged(const QVariant &payload); // a SubagentHoverPayload, or null when it ends
    void subagentOpenRequested(const QString &threadID);
    void reasoningPresentationChanged(const QVariant &payload); // a RunPillPayload, or null
    void changesPresentationChanged(const QVariant &payload); // a RunPillPayload, or null
    void longMessageRequested(const QString &messageID);
    void loadOlderMessagesRequested();

private:
    void scheduleUpdate();
    void update();
    void decideRender(const RenderKey &key, const std::optional<RenderKey> &previous);
    RenderKey renderKey(EntryAnimationMode mode, const std::optional<RenderKey> &previous,
        const std::optional<ComposerSendLiftOff> &liftOff) const;
    EntryAnimationMode entryAnimationMode(bool opening, bool hasLiftOff) const;
    void applyConversationSwitch();
    void applyPageState();
    void checkScrollToken();

    void startFullRender(bool autoScroll, bool restoreScroll);
    // Whether a render of `key` still draws what the page should show: only the streaming row may
    // have moved on since (a patch brings it up to date).
    bool isCurrentRender(const RenderKey &key) const;
    // A document built off the GUI thread, with its transcript as script text when it was built for
    // a page that had its shell loaded.
    struct BuiltRender {
        std::shared_ptr<const TranscriptDocument::Built> document;
        QString transcript;
    };
    void completeFullRender(int generation, const RenderKey &key, const BuiltRender &built, int scrollToken,
        bool autoScroll, bool restoreScroll);
    // Loads the document, or feeds its transcript into the page when the page has the document's
    // shell loaded; `transcript` is the transcript's script text when a worker made it already.
    void loadTranscriptDocument(const TranscriptDocument::Built &document, const QString &transcript,
        const RenderKey &key, int scrollToken, bool autoScroll, bool restoreScroll);
    void sendStreamingPatch();
    void applyStreamingPatchRow(int generation, const QString &row);
    void runPatchScript(int generation, const QString &row);
    void streamingPatchPainted(int generation);
    void resetPatchPacing();

    void handle(const PageMessages::ScrollState &message);
    void handle(const PageMessages::RenderReady &message);
    void handle(const PageMessages::PatchPainted &message) { streamingPatchPainted(message.patch); }
    void setPinnedToBottom(bool pinned);
    void markOpeningAnimationRendered(const QString &conversationID);
    bool isOpeningAnimationActive(const QString &conversationID, const QDateTime &now);
    void cancelOpeningAnimation(const QString &conversationID);
    void clearOpeningAnimation();

    void runScript(const QString &script);
    void applySeismicPresentation();
    void playPresentationEntrance(bool force);
    MessageContentHtml::RenderSettings renderSettings() const;
    // The messages the newest decision renders (see State::firstRenderedIndex).
    QList<ChatMessage> renderedMessages() const;
    double viewportHeight() const;
    double contentWidth() const;

    State m_state;
    WebTranscriptContent m_content;
    double m_bottomPadding = 0;
    double m_topPadding = 0;
    double m_transcriptMaxWidth = 760;
    double m_transcriptSideInset = 0;
    int m_scrollToBottomToken = 0;
    bool m_reasoningPopoverIsPresented = false;
    bool m_changesPopoverIsPresented = false;
    bool m_suppressesOpeningHistoryAnimation = false;
    bool m_hasPresentationRelease = false;
    int m_presentationReleaseToken = 0;
    bool m_presentationReleaseIsPresenting = false;
    bool m_showsTopBackdropProgressiveBlur = false;
    QString m_seismicMessageID;
    bool m_holdsSeismicReplies = false;
    bool m_veilsSeismicMessage = false;
    bool m_canLoadOlderMessages = false;

    Clock *m_clock;
    bool m_updateScheduled = false;
    QPointer<QQuickItem> m_webView;
    QQmlWebChannel *m_channel;
    TranscriptPageBridge *m_bridge;
    QString m_publishedToken;
    QUrl m_documentUrl;
    // The shell (TranscriptDocument::Built::shellHash) of the document the page has loaded and
    // started, into which renders are fed; none while a document loads. The shell of the newest
    // render sent to the page, loaded or fed.
    std::optional<size_t> m_pageShell;
    size_t m_sentShell = 0;
    // Renders were fed into the page since its document loaded: the document itself is behind.
    bool m_documentBehind = false;
    PatchPacing m_patchPacing;
    TimerHandle m_patchPaintWait;
    // The generations of the last full render and of the newest patch sent to the page: a patch
    // built before either is stale, any later one is newer than what the page shows.
    int m_fullRenderGeneration = 0;
    int m_sentPatchGeneration = 0;
};
