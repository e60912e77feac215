#pragma once
// Fixtures shared by the view-model and window tests of a run's changes and of the usage figures.

#include "test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The mock's script of an agent that reads notes.txt, rewrites it to "alpha\ngamma\n", creates
// new.txt ("fresh\n") and says it is done. Returns the script's path.
inline QString writeEditScript()
{
    using namespace Qt::StringLiterals;
    const auto reply = [](const QJsonObject &content) {
        return QJsonObject{ { u"content"_s, QJsonArray{ content } } };
    };
    const auto tool = [&](const QString &name, const QJsonObject &input) {
        return reply({ { u"type"_s, u"tool_use"_s }, { u"name"_s, name }, { u"input"_s, input } });
    };
    const QJsonArray replies{ tool(u"Read"_s, { { u"file_path"_s, u"{cwd}/notes.txt"_s } }),
        tool(u"Write"_s, { { u"file_path"_s, u"{cwd}/notes.txt"_s }, { u"content"_s, u"alpha\ngamma\n"_s } }),
        tool(u"Write"_s, { { u"file_path"_s, u"{cwd}/new.txt"_s }, { u"content"_s, u"fresh\n"_s } }),
        reply({ { u"type"_s, u"text"_s }, { u"text"_s, u"Rewrote the notes."_s } }) };
    const QString script = TestEnvironment::scratchHome() + u"/edit-script.json"_s;
    QFile file(script);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(QJsonObject{ { u"replies"_s, replies } }).toJson());
    return script;
}

// Three answers of the last hour before `now` (40,000 tokens in, 5,000 out each) in a Claude log of
// the scratch home.
inline void writeRecentUsageLog(const QDateTime &now)
{
    using namespace Qt::StringLiterals;
    QByteArray lines;
    for (int i = 0; i < 3; ++i) {
        const QByteArray at = now.toUTC().addSecs(-3600 + i * 60).toString(Qt::ISODateWithMs).toUtf8();
        lines += R"({"type":"assistant","message":{"id":"m)" + QByteArray::number(i)
            + R"(","model":"claude-sonnet-4-5","usage":{"input_tokens":40000,"output_tokens":5000}},"requestId":"r)"
            + QByteArray::number(i) + R"(","timestamp":")" + at + "\"}\n";
    }
    const QString folder = TestEnvironment::scratchHome() + u"/.claude/projects/-work-app"_s;
    QDir().mkpath(folder);
    QFile log(folder + u"/session.jsonl"_s);
    if (log.open(QIODevice::WriteOnly))
        log.write(lines);
}
