// The transcript page's builders fed hostile text, their output parsed by the real web engine: the
// document must hold exactly the elements and attributes that the same builders make from harmless
// text of the same shape, and no script may have run.

#include "qt_test_printers.h"
#include "test_environment.h"
#include "ui/webtranscript/html/agent_run_html.h"
#include "ui/webtranscript/html/message_content_html.h"
#include "ui/webtranscript/html/message_row_html.h"
#include "ui/webtranscript/html/shimmer_status_html.h"
#include "ui/webtranscript/html/worked_separator_html.h"
#include "web_engine_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Text that would end the builders' elements, open a script, an image with a handler and break out of
// attribute values, with a line separator and a lone surrogate.
const QString hostile = u"</div></li></ul></details><script>window.cvInjected=1</script><img src=x "
                        "onerror=\"window.cvInjected=2\"> it's \"quoted\" &amp; \u2028 "_s
    + QChar(0xD800) + u" end"_s;

// The same text with every character that means something to HTML replaced by a letter (the line
// separator and the surrogate stay: they change how the builders read a line, not the mark-up).
QString harmless(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == u'<' || c == u'>' || c == u'&' || c == u'"' || c == u'\'')
            c = u'x';
    }
    return out;
}

using Text = std::function<QString(const QString &)>;

ChatMessage message(ChatMessage::Role role, const QString &text, ChatMessage::DisplayKind kind = ChatMessage::Plain{})
{
    ChatMessage made;
    made.id = text;
    made.role = role;
    made.text = text;
    made.displayKind = std::move(kind);
    return made;
}

AgentRunRecord hostileRun(const Text &t, AgentRunStatus status)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    AgentRunRecord run;
    run.id = t(hostile);
    run.runID = t(hostile);
    run.status = status;
    run.startedAt = start;
    run.modelProvider = AIProvider::Claude;
    run.modelLabel = t(hostile);
    run.reasoningLabel = t(hostile);
    run.reasoningTint = t(hostile);
    const QString file = t(u"f "_s + hostile) + u".txt"_s;
    const QList<std::pair<AgentRunLogKind, QString>> log{
        { AgentRunLogKind::Milestone, u"Reading "_s + t(hostile) },
        { AgentRunLogKind::Milestone, u"Searching "_s + t(hostile) },
        { AgentRunLogKind::Command, u"npm test "_s + t(hostile) },
        { AgentRunLogKind::Command, u"git status "_s + t(hostile) },
        { AgentRunLogKind::Stderr, u"error: "_s + t(hostile) },
        { AgentRunLogKind::AssistantText, u"The plan "_s + t(hostile) },
        { AgentRunLogKind::Milestone, u"Edited "_s + file + u" +3 -1"_s },
        { AgentRunLogKind::Milestone, u"Subagent "_s + t(hostile) },
    };
    for (qsizetype i = 0; i < log.size(); ++i)
        run.logEntries.append(
            { t(hostile) + QString::number(i), start.addSecs(i), log[i].first, log[i].second, std::nullopt });
    run.editedFiles = { { u"/repo/"_s + file, 3, 1, false } };
    run.persistedInlineDiffLinesByPath = QHash<QString, QList<GitDiffLine>>{ { u"/repo/"_s + file,
        { { u"0"_s, GitDiffLine::Kind::context(), 1, 1, t(hostile), std::nullopt },
            { u"1"_s, GitDiffLine::Kind::addition(), std::nullopt, 2, t(hostile), std::nullopt } } } };
    run.finalSummary = t(hostile) + u"\n\nThe answer "_s + t(hostile);
    return run;
}

WebTranscriptSpawnedSubagent hostileSubagent(const Text &t)
{
    return { t(hostile), u"Scout"_s + t(hostile), t(hostile), QDateTime::fromSecsSinceEpoch(1'700'000'001, Qt::UTC),
        t(hostile), t(hostile), t(hostile) };
}

// Every builder's output for one way of writing the texts, each in its own container.
QStringList builderOutputs(const Text &t)
{
    MessageContentHtml::RenderSettings markdown;
    MessageContentHtml::RenderSettings plain;
    plain.markdownEnabled = false;
    plain.progressRowShimmerEnabled = false;

    ChatMessage user = message(ChatMessage::Role::User, t(hostile) + u" \uFFFC"_s);
    user.selectedSkills = { { t(hostile), t(hostile), t(hostile) }, { u"2"_s, u"s"_s, t(hostile) } };
    user.attachmentPaths = { u"/tmp/"_s + t(hostile) + u".png"_s, u"/tmp/"_s + t(hostile) + u".txt"_s };
    ChatMessage longUser = user;
    longUser.text = QString(700, u'a') + t(hostile);
    ChatMessage::TaskNotificationInfo info{ t(hostile), t(hostile), u"Agent \""_s + t(hostile), t(hostile), t(hostile),
        t(hostile), u"65000"_s };

    const QList<ChatMessage> messages{
        user,
        longUser,
        message(ChatMessage::Role::Assistant, t(hostile)),
        message(ChatMessage::Role::System, t(hostile)),
        message(ChatMessage::Role::Progress, t(hostile)),
        message(ChatMessage::Role::Assistant, {}, ChatMessage::ToolCall{ t(hostile), t(hostile) }),
        message(
            ChatMessage::Role::Assistant, {}, ChatMessage::ToolCall{ u"open"_s, u"open -a \""_s + t(hostile) + u'"' }),
        message(ChatMessage::Role::Assistant, {}, ChatMessage::ToolResult{ t(hostile) }),
        message(ChatMessage::Role::Assistant, {}, ChatMessage::PermissionRequest{ t(hostile), t(hostile), false }),
        message(ChatMessage::Role::System, {}, ChatMessage::TaskNotification{ info }),
    };
    QStringList outputs;
    for (const ChatMessage &m : messages) {
        outputs.append(MessageContentHtml::messageRowBodyHTML(m, markdown));
        outputs.append(MessageContentHtml::messageRowBodyHTML(m, plain));
    }

    const QString planPath = TestEnvironment::writeFile(
        TestEnvironment::scratchHome() + u"/plan.md"_s, (t(hostile) + u"\n"_s).repeated(200).toUtf8());
    for (const AgentRunStatus status : { AgentRunStatus::Failed, AgentRunStatus::Running }) {
        AgentRunRecord run = hostileRun(t, status);
        const bool live = status == AgentRunStatus::Running;
        outputs.append(AgentRunHtml::agentRunHTML(run, live, { hostileSubagent(t) }, true, true));
        outputs.append(AgentRunHtml::agentRunHTML(run, live, { hostileSubagent(t) }, false, false));
        outputs.append(WorkedSeparatorHtml::workedSeparatorHTML(run, live, run.startedAt.addSecs(5)));
        run.finalSummary.clear();
        outputs.append(AgentRunHtml::agentRunHTML(run, false, { hostileSubagent(t) }, false, true));
        run.isPlanRun = true;
        run.planFilePath = planPath;
        outputs.append(AgentRunHtml::agentRunHTML(run, false, {}, true, true));
        outputs.append(AgentRunHtml::agentRunHTML(run, false, {}, false, true));
    }
    outputs.append(ShimmerStatusHtml::shimmerStatusHTML(t(hostile)));
    return outputs;
}

QString document(const QStringList &outputs)
{
    QString html = u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"_s;
    for (qsizetype i = 0; i < outputs.size(); ++i)
        html += u"<div data-cv-case=\""_s + QString::number(i) + u"\">"_s + outputs[i] + u"</div>"_s;
    return html + u"</body></html>"_s;
}

// What the engine parsed: per case container, every element as its tag and sorted attribute names,
// and whether any script ran.
QJsonObject parsedStructure(const QString &html)
{
    WebEngineTest::Page page;
    if (!page.load(html))
        return {};
    return QJsonDocument::fromJson(
        page.evaluate(u"JSON.stringify({"
                      "  injected: window.cvInjected === undefined ? 0 : window.cvInjected,"
                      "  bodyChildren: document.body.children.length,"
                      "  scripts: document.scripts.length,"
                      "  cases: Array.from(document.body.children).map(c => Array.from(c.querySelectorAll('*')).map("
                      "    e => e.tagName + '[' + Array.from(e.attributes).map(a => a.name).sort().join(',') + ']'))"
                      "})"_s)
            .toString()
            .toUtf8())
        .object();
}

QStringList elements(const QJsonValue &parsedCase)
{
    QStringList list;
    for (const QJsonValue &element : parsedCase.toArray())
        list.append(element.toString());
    return list;
}

} // namespace

TEST(HostileTextDom, BuildersMakeEveryElementThePageParses)
{
    const QStringList hostileOutputs = builderOutputs([](const QString &s) { return s; });
    const QStringList harmlessOutputs = builderOutputs(harmless);
    ASSERT_EQ(hostileOutputs.size(), harmlessOutputs.size());

    const QJsonObject parsedHostile = parsedStructure(document(hostileOutputs));
    const QJsonObject parsedHarmless = parsedStructure(document(harmlessOutputs));
    ASSERT_FALSE(parsedHostile.isEmpty()) << "the page did not load";
    EXPECT_EQ(parsedHostile.value(u"injected"_s).toInt(), 0) << "a script ran";
    EXPECT_EQ(parsedHostile.value(u"scripts"_s).toInt(), 0);
    EXPECT_EQ(parsedHostile.value(u"bodyChildren"_s).toInt(), hostileOutputs.size()) << "text closed a container";

    const QJsonArray hostileCases = parsedHostile.value(u"cases"_s).toArray();
    const QJsonArray harmlessCases = parsedHarmless.value(u"cases"_s).toArray();
    ASSERT_EQ(hostileCases.size(), hostileOutputs.size());
    for (qsizetype i = 0; i < hostileCases.size(); ++i) {
        const QStringList parsed = elements(hostileCases[i]);
        EXPECT_FALSE(parsed.isEmpty()) << "case " << i;
        EXPECT_EQ(parsed, elements(harmlessCases[i])) << "case " << i << " parsed differently";
    }
}
