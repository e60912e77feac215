#include "agents/codex/detail/http_request_framer.h"
#include "agents/codex/kimi_modal_responses_bridge.h"
#include "json_literal.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qt_test_printers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Bridge = KimiModalResponsesBridge;

// The bridge's HTTP framing, answers and texts, as pure functions.

namespace {

Bridge::HTTPRequest request(const char *method, const char *path, QHash<QString, QString> headers, QByteArray body)
{
    return { QString::fromUtf8(method), QString::fromUtf8(path), std::move(headers), std::move(body) };
}

std::string describe(const Bridge::FramingResult &result)
{
    if (std::holds_alternative<Bridge::RequestIncomplete>(result))
        return "incomplete";
    if (const auto *rejected = std::get_if<Bridge::RequestRejected>(&result))
        return "rejected " + std::to_string(rejected->status) + ": " + rejected->message.toStdString();
    const auto &framed = std::get<Bridge::HTTPRequest>(result);
    return "request " + framed.method.toStdString() + " " + framed.path.toStdString() + " body "
        + framed.body.toStdString();
}

struct FramingCase {
    const char *name;
    QByteArray received;
    Bridge::FramingResult expected;
    friend void PrintTo(const FramingCase &test, std::ostream *out) { *out << test.name; }
};

const Bridge::RequestRejected invalidLength{ 400, u"The Kimi K3 Modal adapter received an invalid Content-Length."_s };
const Bridge::RequestRejected malformed{ 400, u"The Kimi K3 Modal adapter received a malformed request."_s };
const Bridge::RequestRejected tooLarge{ 413, u"The Codex request was too large for the Kimi K3 Modal adapter."_s };

class Framing : public testing::TestWithParam<FramingCase>
{
};

} // namespace

TEST_P(Framing, FramesWholeRequestsOnly)
{
    const FramingCase &test = GetParam();
    const Bridge::FramingResult whole = Bridge::parseRequest(test.received);
    EXPECT_EQ(whole, test.expected) << describe(whole);

    // The same bytes a few at a time give the same outcome.
    KimiModalBridgeDetail::HttpRequestFramer framer;
    Bridge::FramingResult piecewise = Bridge::RequestIncomplete{};
    for (qsizetype at = 0; at < test.received.size() && std::holds_alternative<Bridge::RequestIncomplete>(piecewise);
         at += 3)
        piecewise = framer.append(
            QByteArrayView(test.received).sliced(at).first(std::min<qsizetype>(3, test.received.size() - at)));
    EXPECT_EQ(piecewise, test.expected) << describe(piecewise);
}

INSTANTIATE_TEST_SUITE_P(KimiModalBridge, Framing,
    testing::Values(
        FramingCase{ "HeadWithoutBlankLine", "POST /r HTTP/1.1\r\nHost: x\r\n", Bridge::RequestIncomplete{} },
        FramingCase{ "BlankLineCompletesABodylessRequest", "GET /r/v1/models HTTP/1.1\r\nHost: x\r\n\r\n",
            request("GET", "/r/v1/models", { { u"host"_s, u"x"_s } }, {}) },
        FramingCase{
            "BodyShortOfItsLength", "POST /r HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", Bridge::RequestIncomplete{} },
        FramingCase{ "BytesPastTheBodyAreDropped", "POST /r HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcdefgh",
            request("POST", "/r", { { u"content-length"_s, u"5"_s } }, "abcde") },
        FramingCase{ "LaterHeaderOfTheSameNameWins", "GET /r HTTP/1.1\r\nX-Thing: one\r\nx-thing:  two \r\n\r\n",
            request("GET", "/r", { { u"x-thing"_s, u"two"_s } }, {}) },
        FramingCase{ "ValueKeepsItsColonsAndOddLinesAreSkipped",
            "GET /r HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nno colon here\r\n: nameless\r\nEmpty:\r\nBlank:   \r\n\r\n",
            request("GET", "/r", { { u"host"_s, u"127.0.0.1:8080"_s }, { u"blank"_s, QString() } }, {}) },
        FramingCase{ "RequestLineWithoutVersion", "GET  /r/v1/models\r\n\r\n", request("GET", "/r/v1/models", {}, {}) },
        FramingCase{ "RequestLineWithOnlyAMethod", "GET\r\nHost: x\r\n\r\n", malformed },
        FramingCase{ "HeadThatIsNotUtf8", "GET /\xff HTTP/1.1\r\n\r\n", malformed },
        FramingCase{ "LengthThatIsNotANumber", "POST /r HTTP/1.1\r\nContent-Length: 5x\r\n\r\nabcde", invalidLength },
        FramingCase{ "NegativeLength", "POST /r HTTP/1.1\r\nContent-Length: -1\r\n\r\n", invalidLength },
        FramingCase{
            "LengthPastAnyInteger", "POST /r HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", invalidLength },
        FramingCase{ "SignedZeroLength", "POST /r HTTP/1.1\r\nContent-Length: +0\r\n\r\n",
            request("POST", "/r", { { u"content-length"_s, u"+0"_s } }, {}) },
        FramingCase{ "LengthPastTheLimit", "POST /r HTTP/1.1\r\nContent-Length: 16777216\r\n\r\n", tooLarge },
        FramingCase{ "HeadPastItsLimit", "GET /r HTTP/1.1\r\nX: " + QByteArray(Bridge::headLimit, 'a'), tooLarge }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KimiModalBridgeFraming, BodyUpToTheLimitIsFramed)
{
    const QByteArray head = "POST /r HTTP/1.1\r\nContent-Length: ";
    const qsizetype headSize = head.size() + 8 + 4;
    const QByteArray length = QByteArray::number(Bridge::receiveLimit - headSize);
    ASSERT_EQ(length.size(), 8);
    const QByteArray received = head + length + "\r\n\r\n" + QByteArray(Bridge::receiveLimit - headSize, 'b');
    ASSERT_EQ(received.size(), Bridge::receiveLimit);
    const auto framed = Bridge::parseRequest(received);
    ASSERT_TRUE(std::holds_alternative<Bridge::HTTPRequest>(framed)) << describe(framed);
    EXPECT_EQ(std::get<Bridge::HTTPRequest>(framed).body.size(), Bridge::receiveLimit - headSize);
}

TEST(KimiModalBridgeAnswers, JsonAnswerAndEventStreamHead)
{
    const QByteArray body
        = R"({"error":{"code":"kimi_modal_bridge_error","message":"Not found.","type":"kimi_modal_bridge_error"}})";
    const QByteArray answer = Bridge::jsonAnswer(404, Bridge::errorBody(u"Not found."_s));
    const qsizetype split = answer.indexOf("\r\n\r\n") + 4;
    EXPECT_EQ(answer.first(split),
        "HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(QJsonDocument::fromJson(answer.sliced(split)), QJsonDocument::fromJson(body));
    EXPECT_EQ(answer.sliced(split).size(), body.size()) << "compact JSON";
    EXPECT_EQ(Bridge::eventStreamHead(),
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n");
}

TEST(KimiModalBridgeTexts, NonEmptyTextIsAStringWithMoreThanWhiteSpace)
{
    EXPECT_EQ(Bridge::nonEmptyText(u" a \n"_s), u" a \n"_s);
    for (const QJsonValue &value : { QJsonValue(u""_s), QJsonValue(u" \n\t"_s), QJsonValue(3), QJsonValue(),
             QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonObject{ { "a"_L1, 1 } }) })
        EXPECT_EQ(Bridge::nonEmptyText(value), std::nullopt) << value.toVariant().toString().toStdString();
}

TEST(KimiModalBridgeTexts, UpstreamErrorMessages)
{
    const QString denied = u"Kimi K3 Modal rejected the saved Modal credentials."_s;
    const struct {
        int status;
        QString body;
        QString expected;
    } cases[] = {
        { 403, uR"({"error":{"message":"bad key"}})"_s, denied + u" bad key"_s },
        { 401, uR"({"error":"no token","message":"other"})"_s, denied + u" no token"_s },
        { 500, u""_s, u"Kimi K3 Modal returned HTTP 500."_s },
        { 500, u"  \n "_s, u"Kimi K3 Modal returned HTTP 500."_s },
        { 429, uR"({"message":"   "})"_s, uR"(Kimi K3 Modal returned HTTP 429. {"message":"   "})"_s },
        { 503, uR"({"message":3})"_s, uR"(Kimi K3 Modal returned HTTP 503. {"message":3})"_s },
        { 502, u"  upstream down \n"_s, u"Kimi K3 Modal returned HTTP 502. upstream down"_s },
        { 500, QString(1500, u'x'), u"Kimi K3 Modal returned HTTP 500. "_s + QString(1000, u'x') },
    };
    for (const auto &test : cases)
        EXPECT_EQ(Bridge::upstreamErrorMessage(test.status, test.body), test.expected) << test.body.toStdString();
}

TEST(KimiModalBridgeTexts, FinishFailureTexts)
{
    const QString incomplete = u"The Kimi K3 Modal stream closed before the reply finished. The turn is incomplete."_s;
    EXPECT_EQ(Bridge::finishFailureText(std::nullopt, true), std::nullopt);
    EXPECT_EQ(Bridge::finishFailureText(std::nullopt, false), incomplete);
    EXPECT_EQ(Bridge::finishFailureText(u"stop"_s, false), std::nullopt);
    EXPECT_EQ(Bridge::finishFailureText(u"tool_calls"_s, true), std::nullopt);
    EXPECT_EQ(Bridge::finishFailureText(u"content_filter"_s, true),
        u"Kimi K3 Modal stopped the reply with a content filter."_s);
    EXPECT_TRUE(
        Bridge::finishFailureText(u"length"_s, true)->startsWith(u"Kimi K3 Modal hit its output token limit"_s));
}

TEST(KimiModalBridgeUpstream, TheEndpointSettingMustBeSecureOrLocal)
{
    const struct {
        QString setting;
        std::optional<QString> expected;
    } cases[] = {
        { {}, QString(Bridge::defaultUpstreamBase) + u"/v1/chat/completions"_s },
        { u" https://kimi.example.org/ "_s, u"https://kimi.example.org/v1/chat/completions"_s },
        { u"https://kimi.example.org/base"_s, u"https://kimi.example.org/base/v1/chat/completions"_s },
        { u"http://127.0.0.1:4321"_s, u"http://127.0.0.1:4321/v1/chat/completions"_s },
        { u"http://kimi.example.org"_s, std::nullopt },
        { u"https://user:pass@kimi.example.org"_s, std::nullopt },
        { u"https://kimi.example.org/?x=1"_s, std::nullopt },
        { u"ftp://kimi.example.org"_s, std::nullopt },
        { u"not a url"_s, std::nullopt },
    };
    for (const auto &test : cases) {
        if (test.setting.isNull())
            UserDefaults::remove(Preferences::kimiModalEndpointAddress.key);
        else
            UserDefaults::setValue(Preferences::kimiModalEndpointAddress.key, test.setting);
        const std::optional<QUrl> url = Bridge::upstreamURL();
        EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, test.expected) << test.setting.toStdString();
    }
}

TEST(KimiModalBridgeLog, WrittenOnlyWhenTheSwitchIsExactlyOne)
{
    QStringList lines;
    static QStringList *captured = nullptr;
    captured = &lines;
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
              captured->append(QString::fromUtf8(context.category) + u"|"_s + message);
          });
    for (const char *value : { "yes", "1 ", "0", "1" }) {
        qputenv("CORVANE_KIMI_MODAL_BRIDGE_DEBUG", value);
        Bridge::debugLog(u"line with %1"_s.arg(QString::fromLatin1(value)));
    }
    qunsetenv("CORVANE_KIMI_MODAL_BRIDGE_DEBUG");
    Bridge::debugLog(u"switched off"_s);
    qInstallMessageHandler(previous);
    EXPECT_EQ(lines, QStringList{ u"KimiModalBridge|line with 1"_s });
}
