#include "page_script_fixture.h"

#include "ui/webtranscript/transcript_document.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

WebTranscriptContent PageScriptTest::thread(QList<ChatMessage> messages)
{
    WebTranscriptContent content;
    content.conversationID = u"T"_s;
    content.renderCacheIdentity = u"T"_s;
    content.messages = std::move(messages);
    content.markdownEnabled = true;
    return content;
}

WebTranscriptContent PageScriptTest::liveRunThread(const QString &written)
{
    // One start for the run, whichever patch asks.
    static const QDateTime started = QDateTime::currentDateTimeUtc();
    AgentRunRecord record = PageFixtures::record(u"R1"_s, AgentRunStatus::Running, started);
    record.finalSummary = written;
    WebTranscriptContent made
        = thread({ PageFixtures::user(u"U1"_s, u"Plan the release"_s), PageFixtures::runMessage(u"A1"_s, record) });
    made.runLiveStateByRunID = { { u"R1"_s, true } };
    return made;
}

void PageScriptTest::update(const WebTranscriptContent &content)
{
    m_coordinator->setContent(content);
    m_coordinator->updateNow();
}

void PageScriptTest::recordAfterEveryPatch(const QString &expression)
{
    evaluate(u"(function () {"
             "  const patch = window.cvPatchStreamingMessage;"
             "  window.cvPatchCount = 0;"
             "  window.cvPatchStreamingMessage = function (html) {"
             "    patch(html);"
             "    queueMicrotask(function () {"
             "      window.cvPatchCount += 1;"
             "      window.cvAfterPatch = JSON.stringify((function () { return %1; })());"
             "    });"
             "  };"
             "})(); true"_s.arg(expression));
}

QJsonValue PageScriptTest::afterPatch()
{
    const QByteArray json = evaluate(u"window.cvAfterPatch || 'null'"_s).toString().toUtf8();
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

int PageScriptTest::patchCount()
{
    return evaluate(u"window.cvPatchCount || 0"_s).toInt();
}

bool PageScriptTest::patchNewest(QList<ChatMessage> &messages, const QString &text)
{
    messages.last().text = text;
    const int before = patchCount();
    update(thread(messages));
    return waitForPage(u"window.cvPatchCount === %1"_s.arg(before + 1));
}

QString PageScriptTest::streamingContentHTML()
{
    return evaluate(
        u"(function () { const content = document.querySelector('#cv-streaming-msg .content').cloneNode(true);"
        " cvDissolveSettledGroups(content); return content.innerHTML; })()"_s)
        .toString();
}

QString PageScriptTest::fullRenderContentHTML(const ChatMessage &message)
{
    const QString fresh = TranscriptDocument::messageRowHTML(message, true, std::nullopt, false, {});
    return evaluate(u"(function () { const fresh = document.createElement('template'); fresh.innerHTML = %1;"
                    " return fresh.content.querySelector('.content').innerHTML; })()"_s.arg(
                        TranscriptDocument::scriptLiteral(fresh)))
        .toString();
}

double PageScriptTest::maxScrollY()
{
    return evaluate(u"document.documentElement.scrollHeight - window.innerHeight"_s).toDouble();
}
