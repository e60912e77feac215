#include "agents/codex/detail/http_request_framer.h"

#include "platform/content_length.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;
using Bridge = KimiModalResponsesBridge;

namespace KimiModalBridgeDetail {

namespace {

constexpr QByteArrayView headEndMarker{ "\r\n\r\n" };

Bridge::RequestRejected tooLarge()
{
    return { 413, u"The Codex request was too large for the Kimi K3 Modal adapter."_s };
}

Bridge::RequestRejected malformed()
{
    return { 400, u"The Kimi K3 Modal adapter received a malformed request."_s };
}

} // namespace

Bridge::FramingResult HttpRequestFramer::append(QByteArrayView bytes)
{
    if (m_final)
        return *m_final;
    if (m_head) {
        // Only what the body still lacks is kept.
        const qsizetype missing = m_head->bodyStart + m_head->bodyLength - m_buffer.size();
        m_buffer.append(bytes.first(std::min(missing, bytes.size())));
        return bodyOutcome();
    }

    m_buffer.append(bytes);
    const qsizetype from = std::max<qsizetype>(0, m_scanned - (headEndMarker.size() - 1));
    const qsizetype headEnd = QByteArrayView(m_buffer).indexOf(headEndMarker, from);
    if (headEnd < 0) {
        m_scanned = m_buffer.size();
        if (m_buffer.size() > Bridge::headLimit)
            m_final = tooLarge();
        return m_final.value_or(Bridge::RequestIncomplete{});
    }
    if (headEnd > Bridge::headLimit) {
        m_final = tooLarge();
        return *m_final;
    }
    return readHead(headEnd);
}

Bridge::FramingResult HttpRequestFramer::readHead(qsizetype headEnd)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString head = decoder(QByteArrayView(m_buffer).first(headEnd));
    if (decoder.hasError()) {
        m_final = malformed();
        return *m_final;
    }
    const QStringList lines = head.split(u"\r\n"_s);
    const QStringList requestLine = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (requestLine.size() < 2) {
        m_final = malformed();
        return *m_final;
    }

    Head parsed;
    parsed.request.method = requestLine.at(0);
    parsed.request.path = requestLine.at(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype colon = line.indexOf(u':');
        // No colon, or nothing before or after it: not a header.
        if (colon <= 0 || colon == line.size() - 1)
            continue;
        parsed.request.headers.insert(line.first(colon).trimmed().toLower(), line.sliced(colon + 1).trimmed());
    }

    qint64 length = 0;
    if (const auto header = parsed.request.headers.constFind(u"content-length"_s);
        header != parsed.request.headers.cend()) {
        const std::optional<qint64> declared = ContentLength::parse(header->toUtf8());
        if (!declared) {
            m_final
                = Bridge::RequestRejected{ 400, u"The Kimi K3 Modal adapter received an invalid Content-Length."_s };
            return *m_final;
        }
        length = *declared;
    }
    parsed.bodyStart = headEnd + headEndMarker.size();
    if (length > Bridge::receiveLimit - parsed.bodyStart) {
        m_final = tooLarge();
        return *m_final;
    }
    parsed.bodyLength = static_cast<qsizetype>(length);
    m_head = std::move(parsed);
    // Bytes past the body are not kept.
    m_buffer.truncate(std::min(m_buffer.size(), m_head->bodyStart + m_head->bodyLength));
    return bodyOutcome();
}

Bridge::FramingResult HttpRequestFramer::bodyOutcome()
{
    if (m_buffer.size() < m_head->bodyStart + m_head->bodyLength)
        return Bridge::RequestIncomplete{};
    Bridge::HTTPRequest request = std::move(m_head->request);
    request.body = m_buffer.sliced(m_head->bodyStart, m_head->bodyLength);
    m_buffer = {};
    m_final = std::move(request);
    return *m_final;
}

} // namespace KimiModalBridgeDetail
