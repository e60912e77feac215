#include "ui/conversation/transcript_page_bubble_capturer.h"

#include "ui/newchat/new_chat_coalescence_rules.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItemGrabResult>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// Receives the page's answer to a script, once, on the GUI thread.
class ScriptReply : public QObject
{
    Q_OBJECT

public:
    explicit ScriptReply(std::function<void(const QVariant &)> handler)
        : m_handler(std::move(handler))
    { }

    Q_INVOKABLE void receive(const QVariant &result)
    {
        if (auto handler = std::exchange(m_handler, {}))
            handler(result);
        deleteLater();
    }

private:
    std::function<void(const QVariant &)> m_handler;
};

} // namespace

TranscriptPageBubbleCapturer::TranscriptPageBubbleCapturer(QObject *parent)
    : NewChatBubbleCapturer(parent)
{ }

void TranscriptPageBubbleCapturer::setWebView(QQuickItem *webView)
{
    if (m_webView == webView)
        return;
    m_webView = webView;
    Q_EMIT webViewChanged();
}

void TranscriptPageBubbleCapturer::setTranscriptItem(QQuickItem *item)
{
    if (m_transcriptItem == item)
        return;
    m_transcriptItem = item;
    Q_EMIT transcriptItemChanged();
}

QString TranscriptPageBubbleCapturer::boundsScript(const QString &messageID)
{
    // The id goes in as a JSON string literal and through CSS.escape: no text of a message id can
    // change what the script does.
    const QString idLiteral = QString::fromUtf8(QJsonDocument(QJsonArray{ messageID }).toJson(QJsonDocument::Compact));
    return u"(function () {"
           " var id = "_s
        + idLiteral
        + u"[0];"
          " var row = document.querySelector('[data-message-id=\"' + CSS.escape(id) + '\"]');"
          " if (!row) return null;"
          " var bubble = row.querySelector(':scope > .content') || row;"
          " var b = bubble.getBoundingClientRect();"
          " if (b.width < 1 || b.height < 1) return null;"
          " return [b.x, b.y, b.width, b.height];"
          "})()"_s;
}

QRectF TranscriptPageBubbleCapturer::landingFrame(const QRectF &bounds) const
{
    if (!m_webView)
        return {};
    QQuickItem *holder = m_transcriptItem;
    if (!holder || !holder->parentItem())
        return m_webView->mapRectToScene(bounds);
    const QRectF inHolder = m_webView->mapRectToItem(holder, bounds);
    return holder->parentItem()->mapRectToScene(inHolder.translated(holder->position()));
}

void TranscriptPageBubbleCapturer::capture(const QString &messageID, int maximumParticleCount, Completion done)
{
    QJSEngine *engine = m_webView ? qjsEngine(m_webView) : nullptr;
    if (!engine || !m_webView->window()) {
        done(nullptr);
        return;
    }
    auto *reply = new ScriptReply(
        [self = QPointer(this), messageID, maximumParticleCount, done](const QVariant &result) {
            const QVariantList values
                = result.canConvert<QJSValue>() ? result.value<QJSValue>().toVariant().toList() : result.toList();
            if (!self || values.size() != 4) {
                done(nullptr);
                return;
            }
            const QRectF bounds(values[0].toDouble(), values[1].toDouble(), values[2].toDouble(), values[3].toDouble());
            self->grab(messageID, bounds, maximumParticleCount, done);
        });
    QJSEngine::setObjectOwnership(reply, QJSEngine::CppOwnership);
    reply->setParent(this);
    const QJSValue callback
        = engine->evaluate(u"(function (reply) { return function (result) { reply.receive(result); }; })"_s)
              .call({ engine->newQObject(reply) });
    const bool started = QMetaObject::invokeMethod(
        m_webView, "runJavaScript", Q_ARG(QString, boundsScript(messageID)), Q_ARG(QJSValue, callback));
    if (!started)
        reply->receive(QVariant());
}

void TranscriptPageBubbleCapturer::grab(
    const QString &messageID, const QRectF &bounds, int maximumParticleCount, Completion done)
{
    if (!m_webView || m_webView->width() <= 0
        || !bounds.intersects(QRectF(0, 0, m_webView->width(), m_webView->height()))) {
        done(nullptr);
        return;
    }
    const QSharedPointer<QQuickItemGrabResult> result = m_webView->grabToImage();
    if (!result) {
        done(nullptr);
        return;
    }
    connect(result.data(), &QQuickItemGrabResult::ready, this,
        [self = QPointer(this), result, messageID, bounds, maximumParticleCount, done] {
            const QImage image = result->image();
            if (!self || !self->m_webView || image.isNull()) {
                done(nullptr);
                return;
            }
            const double scale = double(image.width()) / self->m_webView->width();
            const QRect pixels
                = QRectF(bounds.topLeft() * scale, bounds.size() * scale).toAlignedRect().intersected(image.rect());
            done(NewChatCoalescenceRules::fromSnapshot(messageID, image.copy(pixels), scale, self->landingFrame(bounds),
                maximumParticleCount, *QRandomGenerator::global()));
        });
}

#include "transcript_page_bubble_capturer.moc"
