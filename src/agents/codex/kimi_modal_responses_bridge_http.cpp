#include "agents/codex/detail/http_request_framer.h"
#include "agents/codex/kimi_modal_responses_bridge.h"
#include "model/logging_category.h"
#include "platform/preferences.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

CORVANE_LOGGING_CATEGORY(lcKimiModalBridge, "KimiModalBridge", "CORVANE_KIMI_MODAL_BRIDGE_DEBUG")

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return status < 400 ? "OK" : "Error";
    }
}

bool isLoopbackHost(const QString &host)
{
    return host == "127.0.0.1"_L1 || host == "localhost"_L1 || host == "::1"_L1;
}

// At most `count` UTF-16 units of the text, never half a surrogate pair.
QString leftCharacters(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    if (text.at(count - 1).isHighSurrogate())
        --count;
    return text.first(count);
}

} // namespace

KimiModalResponsesBridge::FramingResult KimiModalResponsesBridge::parseRequest(QByteArrayView received)
{
    KimiModalBridgeDetail::HttpRequestFramer framer;
    return framer.append(received);
}

QByteArray KimiModalResponsesBridge::jsonAnswer(int status, const QJsonObject &body)
{
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(json.size())
        + "\r\nConnection: close\r\n\r\n" + json;
}

QByteArray KimiModalResponsesBridge::eventStreamHead()
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\nConnection: "
           "close\r\n\r\n"_ba;
}

QJsonObject KimiModalResponsesBridge::errorBody(const QString &message)
{
    return { { "error"_L1,
        QJsonObject{ { "message"_L1, message }, { "type"_L1, u"kimi_modal_bridge_error"_s },
            { "code"_L1, u"kimi_modal_bridge_error"_s } } } };
}

std::optional<QString> KimiModalResponsesBridge::nonEmptyText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

void KimiModalResponsesBridge::debugLog(const QString &message)
{
    if (qgetenv("CORVANE_KIMI_MODAL_BRIDGE_DEBUG") == "1")
        qCInfo(lcKimiModalBridge).noquote() << message;
}

std::optional<QUrl> KimiModalResponsesBridge::upstreamURL()
{
    QString base = Preferences::instance().value(Preferences::kimiModalEndpointAddress).trimmed();
    if (base.isEmpty())
        base = defaultUpstreamBase;
    QUrl url(base, QUrl::StrictMode);
    // The credentials go wherever this points: only over TLS, or to this machine, and never with
    // a user, query or fragment that could reshape the request.
    const bool secure = url.scheme() == "https"_L1 && !url.host().isEmpty();
    const bool local = url.scheme() == "http"_L1 && isLoopbackHost(url.host());
    if (!url.isValid() || (!secure && !local) || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/v1/chat/completions"_s);
    return url;
}

QString KimiModalResponsesBridge::upstreamErrorMessage(int status, const QString &text)
{
    const QString lead = status == 401 || status == 403 ? u"Kimi K3 Modal rejected the saved Modal credentials."_s
                                                        : u"Kimi K3 Modal returned HTTP %1."_s.arg(status);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return lead;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
    if (document.isObject()) {
        const QJsonObject object = document.object();
        const QJsonValue error = object.value("error"_L1);
        for (const QJsonValue &candidate :
            { error.toObject().value("message"_L1), error, object.value("message"_L1) }) {
            if (const auto usable = nonEmptyText(candidate))
                return lead + u' ' + *usable;
        }
    }
    return lead + u' ' + leftCharacters(trimmed, 1000);
}

std::optional<QString> KimiModalResponsesBridge::finishFailureText(
    const std::optional<QString> &finishReason, bool sawDone)
{
    if (!finishReason) {
        if (sawDone)
            return std::nullopt;
        return u"The Kimi K3 Modal stream closed before the reply finished. The turn is incomplete."_s;
    }
    if (*finishReason == "length"_L1)
        return u"Kimi K3 Modal hit its output token limit and the reply was cut off before it finished. Send "
               "\"continue\" to pick up from where it stopped."_s;
    if (*finishReason == "content_filter"_L1)
        return u"Kimi K3 Modal stopped the reply with a content filter."_s;
    return std::nullopt;
}

QString userMessage(const KimiModalResponsesBridge::BridgeError &error)
{
    switch (error.kind) {
    case KimiModalResponsesBridge::BridgeError::Kind::CouldNotStart:
        return u"Corvane could not start the local Kimi K3 Modal adapter."_s;
    case KimiModalResponsesBridge::BridgeError::Kind::InvalidEndpoint:
        return u"The Kimi K3 Modal endpoint is invalid."_s;
    }
    return {};
}
