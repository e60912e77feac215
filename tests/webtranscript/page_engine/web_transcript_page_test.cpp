#include "page_fixtures.h"
#include "test_environment.h"
#include "transcript_page_fixture.h"
#include "ui/webtranscript/page_url_schemes.h"
#include "ui/webtranscript/transcript_page_bridge.h"
#include "wait_until.h"

#include <QDesktopServices>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QUrl>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using PageFixtures::message;

namespace {

WebTranscriptContent conversation(const QString &id, QList<ChatMessage> messages)
{
    WebTranscriptContent content;
    content.conversationID = id;
    content.renderCacheIdentity = id;
    content.messages = std::move(messages);
    return content;
}

// Records the addresses the page asked to open outside.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    OpenedUrls()
    {
        for (const QString &scheme : { u"http"_s, u"https"_s, u"mailto"_s, u"file"_s })
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedUrls() override
    {
        for (const QString &scheme : { u"http"_s, u"https"_s, u"mailto"_s, u"file"_s })
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

const QByteArray pngBytes = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

} // namespace

TEST_F(TranscriptPageTest, TwoQuickFullRendersLoadOnlyTheSecond)
{
    QSignalSpy started(m_coordinator.get(), &WebTranscriptCoordinator::renderStarted);
    QSignalSpy ready(m_coordinator.get(), &WebTranscriptCoordinator::renderReady);
    m_coordinator->setContent(conversation(u"T1"_s, { message(u"U1"_s, ChatMessage::Role::User, u"First thread"_s) }));
    m_coordinator->updateNow();
    m_coordinator->setContent(conversation(u"T2"_s, { message(u"U2"_s, ChatMessage::Role::User, u"Second thread"_s) }));
    m_coordinator->updateNow();
    EXPECT_TRUE(m_coordinator->state().isRenderInFlight);
    ASSERT_TRUE(waitForReady());

    EXPECT_EQ(started.count(), 1) << "the first build was dropped before it loaded";
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(evaluate(u"document.querySelector('.transcript').innerText.trim()"_s).toString(), u"Second thread"_s);
    EXPECT_FALSE(m_coordinator->state().isRenderInFlight);
    EXPECT_FALSE(m_coordinator->state().pendingRender);
}

TEST_F(TranscriptPageTest, AReadyOfAnEarlierLoadIsIgnored)
{
    show(conversation(u"T"_s, { message(u"U1"_s, ChatMessage::Role::User, u"Hello"_s) }));
    const QString firstToken = PageUrlSchemes::documentToken(m_coordinator->documentUrl());
    ASSERT_FALSE(firstToken.isEmpty());

    QSignalSpy ready(m_coordinator.get(), &WebTranscriptCoordinator::renderReady);
    m_coordinator->setContent(conversation(u"T"_s,
        { message(u"U1"_s, ChatMessage::Role::User, u"Hello"_s),
            message(u"A1"_s, ChatMessage::Role::Assistant, u"Hi"_s) }));
    m_coordinator->updateNow();
    ASSERT_TRUE(waitUntil([&] { return m_coordinator->state().pendingRender.has_value(); }));
    m_coordinator->receivePageMessage(u"cvRenderReady", firstToken);
    EXPECT_TRUE(m_coordinator->state().isRenderInFlight);
    EXPECT_TRUE(m_coordinator->state().pendingRender);
    EXPECT_EQ(ready.count(), 0);

    ASSERT_TRUE(waitForReady()) << "the current load's own ready completes it";
    EXPECT_EQ(ready.count(), 1);
}

// A render whose page shell (styles, scripts, paddings) the page has loaded is fed into it: the
// page replaces its rows and starts over as a new page would (another thread's reading position and
// streaming row forgotten), without loading anew. A render with another shell loads a new page.
TEST_F(TranscriptPageTest, ARenderOfTheLoadedShellIsFedIntoThePage)
{
    show(conversation(u"T1"_s,
        { message(u"U1"_s, ChatMessage::Role::User, u"First thread"_s),
            message(u"A1"_s, ChatMessage::Role::Assistant, u"First answer"_s) }));
    const QUrl loaded = m_coordinator->documentUrl();
    evaluate(u"window.cvSameDocument = true; cvScrollMode = 'manual'; cvStreamingRow = { patch: 7 }; true"_s);

    QSignalSpy ready(m_coordinator.get(), &WebTranscriptCoordinator::renderReady);
    show(conversation(u"T2"_s,
        { message(u"U2"_s, ChatMessage::Role::User, u"Second thread"_s),
            message(u"A2"_s, ChatMessage::Role::Assistant, u"Second answer"_s) }));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(evaluate(u"window.cvSameDocument === true"_s).toBool(), true) << "no new page was loaded";
    EXPECT_EQ(m_coordinator->documentUrl(), loaded);
    EXPECT_EQ(evaluate(u"Array.from(document.querySelectorAll('.transcript .row'), r => r.dataset.messageId)"
                       ".join(' ')"_s)
                  .toString(),
        u"U2 A2"_s);
    EXPECT_EQ(evaluate(u"document.querySelectorAll('.transcript').length"_s).toInt(), 1);
    EXPECT_EQ(
        evaluate(u"document.querySelector('.transcript').dataset.entryAnimation"_s).toString(), u"opening-history"_s);
    EXPECT_EQ(evaluate(u"document.getElementById('cv-streaming-msg').dataset.messageId"_s).toString(), u"A2"_s);
    EXPECT_EQ(evaluate(u"cvScrollMode + ' ' + (cvStreamingRow === null)"_s).toString(), u"bottom-follow true"_s);
    EXPECT_FALSE(m_coordinator->state().isRenderInFlight);

    m_coordinator->setProperty("bottomPadding", 180);
    ASSERT_TRUE(waitUntil([&] { return m_coordinator->documentUrl() != loaded; }));
    ASSERT_TRUE(waitForReady());
    EXPECT_EQ(evaluate(u"window.cvSameDocument === undefined"_s).toBool(), true) << "another shell loads anew";
    EXPECT_EQ(evaluate(u"document.querySelectorAll('.transcript .row').length"_s).toInt(), 2);
}

TEST_F(TranscriptPageTest, StreamingPatchesKeepTheSameRowElement)
{
    QList<ChatMessage> messages{ message(u"U1"_s, ChatMessage::Role::User, u"Write a haiku"_s),
        message(u"A1"_s, ChatMessage::Role::Assistant, u"Autumn"_s) };
    show(conversation(u"T"_s, messages));
    ASSERT_TRUE(evaluate(u"window.cvMarkedRow = document.getElementById('cv-streaming-msg');"
                         "window.cvMarkedRow.getAttribute('data-message-id') === 'A1'"_s)
                    .toBool());
    QSignalSpy started(m_coordinator.get(), &WebTranscriptCoordinator::renderStarted);
    const int generation = m_coordinator->state().operationGeneration;

    for (const QString &text : { u"Autumn moonlight"_s, u"Autumn moonlight \"quoted\" </script>\nline two"_s }) {
        messages.last().text = text;
        m_coordinator->setContent(conversation(u"T"_s, messages));
        m_coordinator->updateNow();
    }
    ASSERT_TRUE(waitForPage(u"document.getElementById('cv-streaming-msg').innerText.includes('line two')"_s));
    EXPECT_TRUE(evaluate(u"document.getElementById('cv-streaming-msg') === window.cvMarkedRow"_s).toBool());
    EXPECT_TRUE(
        evaluate(u"document.getElementById('cv-streaming-msg').innerText.includes('\"quoted\" </script>')"_s).toBool());
    EXPECT_EQ(evaluate(u"document.querySelectorAll('.row').length"_s).toInt(), 2);
    EXPECT_EQ(m_coordinator->state().operationGeneration, generation + 2);
    EXPECT_EQ(started.count(), 0) << "no reload";

    // A new message is a full render.
    messages.append(message(u"U2"_s, ChatMessage::Role::User, u"Another"_s));
    m_coordinator->setContent(conversation(u"T"_s, messages));
    m_coordinator->updateNow();
    ASSERT_TRUE(waitForReady());
    EXPECT_EQ(started.count(), 1);
}

TEST_F(TranscriptPageTest, OnlyImageFilesAreServedThroughTheScheme)
{
    const QString home = TestEnvironment::scratchHome();
    const QString image = TestEnvironment::writeFile(home + u"/shot one.png"_s, pngBytes);
    const QString imageBytesAsText = TestEnvironment::writeFile(home + u"/pixel.txt"_s, pngBytes);
    const QString fifo = home + u"/pipe.png"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = home + u"/folder.png"_s;
    ASSERT_TRUE(QDir().mkpath(folder));

    ChatMessage withImage = message(u"U1"_s, ChatMessage::Role::User, u"Look"_s);
    withImage.attachmentPaths = { image };
    show(conversation(u"T"_s, { withImage }));
    ASSERT_TRUE(waitForPage(u"(function () { const i = document.querySelector('img.attachment-image');"
                            " return i && i.complete && i.naturalWidth === 1; })()"_s));
    EXPECT_TRUE(
        evaluate(u"document.querySelector('img.attachment-image').src"_s).toString().startsWith(u"cv-file://local/"_s));

    // Each refused file fails to load (it is never served, and the FIFO does not hang a reader).
    ASSERT_TRUE(evaluate(u"window.cvProbe = {};"
                         "for (const path of "_s
        + QString::fromUtf8(QJsonDocument(QJsonArray{ imageBytesAsText, fifo, folder }).toJson(QJsonDocument::Compact))
        + u") { const i = new Image(); i.onload = () => cvProbe[path] = 'loaded';"
          " i.onerror = () => cvProbe[path] = 'failed';"
          " i.src = 'cv-file://local' + path.split('/').map(encodeURIComponent).join('/');"
          " document.body.appendChild(i); }"
          "true"_s)
                    .toBool());
    ASSERT_TRUE(waitForPage(u"Object.keys(cvProbe).length === 3"_s));
    EXPECT_EQ(evaluate(u"Object.values(cvProbe).join(',')"_s).toString(), u"failed,failed,failed"_s);
}

TEST_F(TranscriptPageTest, MalformedMessagesChangeNothing)
{
    show(conversation(u"T"_s, { message(u"U1"_s, ChatMessage::Role::User, u"Hello"_s) }));
    ASSERT_TRUE(waitUntil([&] { return m_coordinator->state().lastReportedPinnedToBottom.has_value(); }))
        << "the page's first scroll report";
    OpenedUrls opened;
    const WebTranscriptCoordinator::State before = m_coordinator->state();
    QSignalSpy lightbox(m_coordinator.get(), &WebTranscriptCoordinator::lightboxOpenChanged);
    QSignalSpy ready(m_coordinator.get(), &WebTranscriptCoordinator::renderReady);
    QSignalSpy started(m_coordinator.get(), &WebTranscriptCoordinator::renderStarted);
    QSignalSpy older(m_coordinator.get(), &WebTranscriptCoordinator::loadOlderMessagesRequested);
    QSignalSpy pinned(m_coordinator.get(), &WebTranscriptCoordinator::pinnedToBottomChanged);
    QSignalSpy longMessage(m_coordinator.get(), &WebTranscriptCoordinator::longMessageRequested);
    QSignalSpy open(m_coordinator.get(), &WebTranscriptCoordinator::subagentOpenRequested);

    // Through the page's handlers, then straight at the bridge over a channel of the page's own
    // making (as a hostile script could); the valid lightbox message comes last, after all of them.
    evaluate(uR"(
        const h = window.webkit.messageHandlers;
        h.cvScrollState.postMessage({ isPinnedToBottom: "no", mode: "manual", scrollTop: 0 });
        h.cvRenderReady.postMessage(42);
        h.cvRenderReady.postMessage("not-a-token");
        h.cvLongMessage.postMessage({ messageID: "" });
        h.cvSubagentOpen.postMessage({ threadID: 7 });
        h.cvLightbox.postMessage({});
        h.cvOpenLink.postMessage({ href: "javascript:void 0" });
        new QWebChannel(qt.webChannelTransport, (channel) => {
            const bridge = channel.objects.cvBridge;
            bridge.cvScrollState();
            bridge.cvRenderReady(["x"]);
            if (bridge.deleteLater) bridge.deleteLater();
            h.cvLightbox.postMessage(true);
        });
        true)"_s);
    ASSERT_TRUE(waitUntil([&] { return lightbox.count() == 1; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_NE(m_coordinator->findChild<TranscriptPageBridge *>(), nullptr) << "the page cannot delete the bridge";
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(older.count(), 0);
    EXPECT_EQ(pinned.count(), 0);
    EXPECT_EQ(longMessage.count(), 0);
    EXPECT_EQ(open.count(), 0);
    EXPECT_TRUE(opened.urls.isEmpty());
    const WebTranscriptCoordinator::State &after = m_coordinator->state();
    EXPECT_EQ(after.hasLoadedPage, before.hasLoadedPage);
    EXPECT_EQ(after.isRenderInFlight, before.isRenderInFlight);
    EXPECT_EQ(after.lastRenderKey, before.lastRenderKey);
    EXPECT_EQ(after.persistedWebScrollState, before.persistedWebScrollState);
    EXPECT_EQ(after.operationGeneration, before.operationGeneration);
}

TEST_F(TranscriptPageTest, ThePageNeverNavigatesAndLoadsNothingRemote)
{
    WebEngineTest::CountingServer server;
    OpenedUrls opened;
    ChatMessage links = message(
        u"A1"_s, ChatMessage::Role::Assistant, u"[site](%1/page) and [file](/tmp/notes.txt)"_s.arg(server.origin()));
    WebTranscriptContent content = conversation(u"T"_s, { links });
    content.markdownEnabled = true;
    show(content);
    const QUrl document = m_coordinator->documentUrl();

    // Remote content, a script's own navigation, a frame and a link the user clicks.
    evaluate(u"const img = new Image(); img.src = '%1/image.png'; document.body.appendChild(img);"
             "const frame = document.createElement('iframe'); frame.src = '%1/frame'; document.body.appendChild(frame);"
             "fetch('%1/fetch').catch(() => {});"
             "true"_s.arg(server.origin()));
    click(u"a[href$=\"/page\"]"_s);
    click(u"a[href^=\"file:\"]"_s);
    ASSERT_TRUE(waitUntil([&] { return opened.urls.size() == 2; }));
    // A visualisation's frame holds its document inline, which is allowed.
    evaluate(u"window.addEventListener('message', (e) => { if (e.data === 'srcdoc ran') window.cvSrcdocRan = true; });"
             "const viz = document.createElement('iframe'); viz.setAttribute('sandbox', 'allow-scripts');"
             "viz.srcdoc = '<script>parent.postMessage(\\'srcdoc ran\\', \\'*\\')</' + 'script>';"
             "document.body.appendChild(viz); true"_s);
    ASSERT_TRUE(waitForPage(u"window.cvSrcdocRan === true"_s));
    evaluate(u"window.location.href = '%1/away'; true"_s.arg(server.origin()));
    evaluate(u"window.open('%1/popup'); true"_s.arg(server.origin()));
    ASSERT_TRUE(waitForPage(u"document.querySelectorAll('.row').length === 1"_s));

    EXPECT_EQ(opened.urls.value(0), QUrl(server.origin() + u"/page"_s)) << "the browser opens the link";
    EXPECT_EQ(opened.urls.value(1), QUrl::fromLocalFile(u"/tmp"_s)) << "a file is shown in its folder, not opened";
    EXPECT_EQ(evaluate(u"window.location.href"_s).toUrl(), document);
    EXPECT_EQ(m_coordinator->documentUrl(), document);
    EXPECT_EQ(opened.urls.size(), 2) << "a script's own navigation and window open nothing: "
                                     << opened.urls.value(2).toString().toStdString();
    // A request the page started would have reached the server before the test's own connection.
    EXPECT_EQ(server.connectionsBeforeProbe(), 0);
}

// WebRTC is what a script could reach the network with past the request interceptor and every
// content policy: STUN packets to any host. A visualisation tries it from its own window; the page
// tries it from its own window and from a child frame that it makes and uses at once, before any
// script of the page's can run there. A listener on loopback, named as the STUN server, receives
// nothing, though the child frame's connection starts gathering.
TEST_F(TranscriptPageTest, WebRtcSendsNothingFromThePageOrItsFrames)
{
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    // Each attempt reports how it ended, again and again, so that a report is not lost to a listener
    // that is not there yet.
    const QString probe = uR"(function cvTryWebRtc(win, where) {
  let outcome = "started";
  setInterval(() => parent.postMessage({ cvProbe: where, outcome: outcome }, "*"), 50);
  const report = (value) => { outcome = value; };
  const Connection = win.RTCPeerConnection || win.webkitRTCPeerConnection;
  if (!Connection) return report("absent");
  try {
    const connection = new Connection({ iceServers: [{ urls: "stun:127.0.0.1:PORT" }] });
    connection.createDataChannel("probe");
    report("made");
    connection.createOffer().then((offer) => connection.setLocalDescription(offer))
      .then(() => report("gathering"), (e) => report("refused " + e));
  } catch (e) {
    report("threw");
  }
})"_s.replace("PORT"_L1, QString::number(listener.localPort()));
    const QString visualisation
        = u"<body><script>\n"_s + probe + u"\ncvTryWebRtc(window, \"frame\");\n</script></body>"_s;
    WebTranscriptContent content = conversation(u"T"_s,
        { message(u"A1"_s, ChatMessage::Role::Assistant, u"A chart:\n\n```viz\n"_s + visualisation + u"\n```\n"_s) });
    content.markdownEnabled = true;
    show(content);
    evaluate(u"window.cvProbes = {}; window.addEventListener('message', (event) => {"
             "  if (event.data && event.data.cvProbe) window.cvProbes[event.data.cvProbe] = event.data.outcome; });"_s
        + probe
        + u"; cvTryWebRtc(window, 'page'); const child = document.createElement('iframe');"
          "document.body.appendChild(child); cvTryWebRtc(child.contentWindow, 'pageChild'); true"_s);

    const auto allEnded = [&] {
        return evaluate(u"['page', 'frame', 'pageChild'].every((where) => window.cvProbes[where] !== undefined)"_s)
            .toBool();
    };
    ASSERT_TRUE(waitUntil([&] { return listener.hasPendingDatagrams() || allEnded(); }, std::chrono::seconds(60)))
        << evaluate(u"JSON.stringify(window.cvProbes)"_s).toString().toStdString();
    // A connection that gathers sends its STUN request at once; a moment's grace for the engine's
    // network thread all the same.
    waitUntil([&] { return listener.hasPendingDatagrams(); }, std::chrono::milliseconds(2000));
    const QString outcomes = evaluate(u"JSON.stringify(window.cvProbes)"_s).toString();
    EXPECT_FALSE(listener.hasPendingDatagrams()) << "a STUN request reached the listener; " << outcomes.toStdString();
    // The page's own window and the visualisation's have no WebRTC to call at all.
    EXPECT_EQ(evaluate(u"window.cvProbes.page"_s).toString(), u"absent"_s);
    EXPECT_EQ(evaluate(u"window.cvProbes.frame"_s).toString(), u"absent"_s);
    // A child frame made and used at once has its own WebRTC (no script of the page's has run there
    // yet): its connection gathers, and the engine's policy keeps it off the network.
    EXPECT_EQ(evaluate(u"window.cvProbes.pageChild"_s).toString(), u"gathering"_s) << outcomes.toStdString();
}

#include "web_transcript_page_test.moc"
