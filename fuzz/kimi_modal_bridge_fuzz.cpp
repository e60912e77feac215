// The Kimi K3 Modal bridge's input from local processes and from the hosted endpoint: the input is
// framed as an HTTP request in pieces whose size the first byte picks (which must decide exactly
// as framing it whole does); a body that is a JSON object is translated into a chat request, and
// every line of the body is also handed to a stream emitter as an upstream payload.

#include "agents/codex/detail/http_request_framer.h"
#include "agents/codex/responses_stream_emitter.h"
#include "fuzz_support.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::prepareProcess();
    if (size == 0 || size > 200'000)
        return 0;
    const qsizetype piece = qsizetype(data[0]) * 31 + 1;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);

    using Bridge = KimiModalResponsesBridge;
    KimiModalBridgeDetail::HttpRequestFramer framer;
    Bridge::FramingResult piecewise = Bridge::RequestIncomplete{};
    for (qsizetype at = 0; at < input.size() && std::holds_alternative<Bridge::RequestIncomplete>(piecewise);
         at += piece)
        piecewise = framer.append(QByteArrayView(input).sliced(at).first(std::min(piece, input.size() - at)));
    if (piecewise != Bridge::parseRequest(input))
        __builtin_trap();

    const auto *request = std::get_if<Bridge::HTTPRequest>(&piecewise);
    const QByteArray body = request ? request->body : input;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    if (document.isObject())
        (void)QJsonDocument(Bridge::chatCompletionsBody(object, data[0] & 1)).toJson(QJsonDocument::Compact);

    qsizetype written = 0;
    Bridge::ResponsesStreamEmitter emitter(
        [&written](const QByteArray &bytes) { written += bytes.size(); }, object, Bridge::toolKinds(object));
    emitter.sendCreated();
    for (const QByteArray &line : body.split('\n'))
        emitter.consume(line);
    emitter.finish(Bridge::finishFailureText(emitter.finishReason(), data[0] & 2));
    return 0;
}
