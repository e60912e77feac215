#include "agents/claude/detail/stream_json_parser.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

// Real stream-json output of the pinned `claude` (captured against the loopback mock model server)
// replayed line by line through the parser. Each fixture has a golden file of the events it gives,
// one per line, closed by what the attempt's capture holds at the end.

namespace {

struct ReplayCase {
    const char *name;
    friend void PrintTo(const ReplayCase &test, std::ostream *out) { *out << test.name; }
};

class StreamReplay : public testing::TestWithParam<ReplayCase>
{
};

QByteArray replay(const QByteArray &output)
{
    AttemptCapture capture;
    QStringList lines;
    const EventHandler onEvent = [&](const StreamingEvent &event) { lines.append(event.debugText()); };
    for (const QByteArray &line : output.split('\n'))
        parseStreamLine(line, StreamOutputMode::StreamJsonWithPartialMessages, onEvent, capture, QUuid::createUuid());

    const auto optionalText
        = [](const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); };
    const QJsonObject state{ { u"resultText"_s, capture.resultText() }, { u"assistantText"_s, capture.assistantText() },
        { u"errorOutput"_s, capture.errorOutput() },
        { u"errorResultReason"_s, optionalText(capture.errorResultReason()) },
        { u"sessionID"_s, optionalText(capture.sessionID()) },
        { u"assistantMessageID"_s, optionalText(capture.assistantMessageID()) },
        { u"sawBackgroundTask"_s, capture.sawBackgroundTask() } };
    lines.append(u"[\"capture\","_s + QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)) + u']');
    return lines.join(u'\n').toUtf8() + '\n';
}

} // namespace

TEST_P(StreamReplay, GivesTheGoldenEventSequence)
{
    const QString name = QString::fromLatin1(GetParam().name);
    const QByteArray actual = replay(TestEnvironment::readFixture(u"claude-stream/"_s + name + u".jsonl"_s));
    const QString goldenName = u"claude-stream/"_s + name + u".events.jsonl"_s;
    QFile golden(TestEnvironment::fixturePath(goldenName));
    const QByteArray expected = golden.open(QIODevice::ReadOnly) ? golden.readAll() : QByteArray();
    if (actual == expected)
        return;
    // The actual sequence goes beside the build's tests, to compare or to adopt after review.
    const QString actualPath = TestEnvironment::binaryDir() + u"/golden-actual/"_s + goldenName;
    QDir().mkpath(QFileInfo(actualPath).absolutePath());
    QFile file(actualPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(actual);
    ADD_FAILURE() << "events differ from " << goldenName.toStdString() << "; actual events in "
                  << actualPath.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Claude, StreamReplay,
    testing::Values(ReplayCase{ "text" }, ReplayCase{ "partial-messages" }, ReplayCase{ "write-round-trip" },
        ReplayCase{ "edit-round-trip" }, ReplayCase{ "api-retry-error" }, ReplayCase{ "background-task" }),
    [](const auto &info) { return QString::fromLatin1(info.param.name).remove(u'-').toStdString(); });
