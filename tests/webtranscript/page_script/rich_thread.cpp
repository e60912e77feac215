#include "rich_thread.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace RichThread {

namespace {

const QDateTime start = QDateTime::fromSecsSinceEpoch(1'760'000'000, Qt::UTC);

ChatMessage message(const QString &id, ChatMessage::Role role, const QString &text, int minute)
{
    ChatMessage made;
    made.id = id;
    made.role = role;
    made.text = text;
    made.timestamp = start.addSecs(minute * 60);
    return made;
}

GitDiffLine diffLine(
    int id, GitDiffLine::Kind kind, std::optional<qint64> oldLine, std::optional<qint64> newLine, const QString &text)
{
    GitDiffLine line;
    line.id = QString::number(id);
    line.kind = kind;
    line.oldLineNumber = oldLine;
    line.newLineNumber = newLine;
    line.text = text;
    return line;
}

AgentRunRecord run(const QString &runID, const QString &messageID, int minute, bool live)
{
    AgentRunRecord record;
    record.id = runID + u"-record"_s;
    record.runID = runID;
    record.messageID = messageID;
    record.startedAt = start.addSecs(minute * 60);
    record.status = live ? AgentRunStatus::Running : AgentRunStatus::Completed;
    record.modelProvider = AIProvider::Claude;
    record.modelLabel = u"Opus"_s;
    record.reasoningLabel = u"High"_s;
    record.reasoningTint = u"blue"_s;
    if (!live) {
        record.finishedAt = record.startedAt.addSecs(187);
        record.durationSeconds = 187;
    }
    const QList<std::pair<AgentRunLogKind, QString>> log = live
        ? QList<std::pair<AgentRunLogKind, QString>>{ { AgentRunLogKind::Milestone,
                                                          u"Reading src/model/message_text.cpp"_s },
              { AgentRunLogKind::Command, u"rg -n splitShellWords src"_s },
              { AgentRunLogKind::AssistantText, u"The error texts are built in one place."_s },
              { AgentRunLogKind::Milestone, u"Edited src/model/message_text.cpp +3 -1"_s },
              { AgentRunLogKind::Command, u"ctest --test-dir build -R MessageText"_s } }
        : QList<std::pair<AgentRunLogKind, QString>>{
              { AgentRunLogKind::Milestone, u"Reading src/model/message_text.cpp"_s },
              { AgentRunLogKind::Command, u"rg -n splitShellWords src"_s },
              { AgentRunLogKind::Stdout, u"src/model/message_text.cpp:212"_s },
              { AgentRunLogKind::AssistantText, u"Let me look at how quotes are handled."_s },
              { AgentRunLogKind::Milestone, u"Edited src/model/message_text.cpp +3 -1"_s },
              { AgentRunLogKind::Command, u"ctest --test-dir build -R MessageText"_s },
          };
    for (qsizetype i = 0; i < log.size(); ++i) {
        record.logEntries.append({ runID + u"-L"_s + QString::number(i), record.startedAt.addSecs(i * 12), log[i].first,
            log[i].second, {} });
    }
    record.editedFiles = { { u"/repo/src/model/message_text.cpp"_s, 3, 1, false },
        { u"/repo/tests/model/message_text_test.cpp"_s, 20, 0, false } };
    record.fileSummary = AgentRunSummary::fromEditedFiles(record.editedFiles);
    record.persistedInlineDiffLinesByPath = QHash<QString, QList<GitDiffLine>>{ { u"/repo/src/model/message_text.cpp"_s,
        { diffLine(1, GitDiffLine::Kind::context(), 210, 210, u"QStringList splitShellWords(QStringView command)"_s),
            diffLine(2, GitDiffLine::Kind::deletion(), 211, std::nullopt, u"    return command.split(u' ');"_s),
            diffLine(3, GitDiffLine::Kind::addition(), std::nullopt, 211, u"    QStringList words;"_s),
            diffLine(4, GitDiffLine::Kind::addition(), std::nullopt, 212, u"    QChar quote;"_s),
            diffLine(
                5, GitDiffLine::Kind::addition(), std::nullopt, 213, u"    return readQuoted(command, words);"_s) } } };
    record.diffBaselineRef = u"abc123"_s;
    record.diffFinalRef = u"def456"_s;
    if (live)
        return record;
    record.finalSummary = u"Fixed. The tokenizer now keeps a quoted path whole:\n\n"
                          "- `splitShellWords` reads single and double quotes\n"
                          "- the test covers `\"My Documents/a b.txt\"`\n\n"
                          "| case | before | after |\n|---|---|---|\n| `a b` | 2 words | 1 word |\n"
                          "| `'x y' z` | 3 words | 2 words |\n\n"
                          "```cpp\nconst QStringList words = MessageText::splitShellWords(command);\n```\n\n"
                          "All **42** tests pass."_s;
    return record;
}

ChatMessage runMessage(const QString &id, AgentRunRecord record)
{
    ChatMessage made = message(id, ChatMessage::Role::Assistant, record.finalSummary, 0);
    made.timestamp = record.startedAt;
    made.displayKind = ChatMessage::AgentRun{ std::move(record) };
    return made;
}

} // namespace

WebTranscriptContent content(const QString &imagePath, bool withLiveRun, const QDateTime &liveRunStartedAt)
{
    WebTranscriptContent made;
    made.conversationID = u"rich"_s;
    made.renderCacheIdentity = u"rich"_s;
    made.markdownEnabled = true;
    made.showImagesEnabled = true;

    ChatMessage ask = message(u"U1"_s, ChatMessage::Role::User,
        u"The parser drops quoted paths with spaces. Can you fix it and add a test?"_s, 0);
    ask.reasoningEffort = ClaudeEffort::High;
    made.messages.append(ask);
    made.messages.append(runMessage(u"A1-run"_s, run(firstRunID, u"A1-run"_s, 1, false)));
    made.messages.append(message(u"A1"_s, ChatMessage::Role::Assistant,
        u"## What changed\n\nThe tokenizer now reads **quotes** and *escapes*:\n\n"
        "1. a quoted part is one word\n   - spaces inside quotes stay\n2. a backslash escapes the next character\n\n"
        "> Paths from the file manager arrive quoted.\n\n"
        "```python\ndef split(text):\n    # one word per quoted part\n    return shlex.split(text)\n```\n\n"
        "| file | lines | status |\n|:--|--:|:-:|\n| `message_text.cpp` | 212 | changed |\n"
        "| `message_text_test.cpp` | 40 | new |\n\nSee the [notes](https://example.org/notes)."_s,
        4));

    ChatMessage look = message(u"U2"_s, ChatMessage::Role::User, u"Here is the screenshot of the sidebar."_s, 10);
    if (!imagePath.isEmpty())
        look.attachmentPaths = { imagePath };
    look.reasoningEffort = ClaudeEffort::Max;
    made.messages.append(look);
    AgentRunRecord second = run(secondRunID, u"A2-run"_s, 11, false);
    second.editedFiles.clear();
    second.fileSummary = {};
    second.persistedInlineDiffLinesByPath.reset();
    second.reasoningTint = u"purple"_s;
    second.reasoningLabel = u"Max"_s;
    second.finalSummary = u"The jump came from the list model resetting on every change; it now changes rows by id."_s;
    made.messages.append(runMessage(u"A2-run"_s, second));
    WebTranscriptSpawnedSubagent scout;
    scout.id = subagentThreadID;
    scout.nickname = u"Scout"_s;
    scout.agentType = u"explorer"_s;
    scout.createdAt = second.startedAt.addSecs(20);
    scout.colorHex = u"#FF9F0A"_s;
    scout.modelDisplayName = u"Haiku"_s;
    scout.agentDescription = u"Finds every caller of the list model"_s;

    made.messages.append(message(u"A2"_s, ChatMessage::Role::Assistant,
        u"Here is how often each view redraws:\n\n```viz\n<div style=\"display:flex;gap:8px;align-items:flex-end;"
        "height:90px\"><div style=\"flex:1;height:30%;background:var(--cv-series-1)\"></div><div style=\"flex:1;"
        "height:80%;background:var(--cv-series-2)\"></div><div style=\"flex:1;height:55%;background:var(--cv-series-3)"
        "\"></div></div><p>Redraws per second</p>\n```\n\nThe list redraws least."_s,
        14));

    QString longText;
    for (int line = 1; line <= 16; ++line)
        longText += u"Step %1: check that the renamed call site still compiles and its test passes.\n"_s.arg(line);
    made.messages.append(message(longMessageID, ChatMessage::Role::User, longText, 20));
    made.messages.append(message(u"A3"_s, ChatMessage::Role::Assistant,
        u"Done: 14 call sites renamed, the README updated, and the old name kept nowhere."_s, 22));

    if (withLiveRun) {
        ChatMessage next = message(u"U4"_s, ChatMessage::Role::User, u"Now tidy the parser's error messages."_s, 30);
        next.executionMode = ChatExecutionMode::Gauntlet;
        made.messages.append(next);
        AgentRunRecord live = run(liveRunID, u"A4-run"_s, 30, true);
        if (liveRunStartedAt.isValid())
            live.startedAt = liveRunStartedAt;
        made.messages.append(runMessage(u"A4-run"_s, live));
        made.runLiveStateByRunID.insert(liveRunID, true);
        scout.createdAt = start.addSecs(30 * 60 + 20);
        made.spawnedSubagentsByRunID.insert(liveRunID, { scout });
    }
    return made;
}

} // namespace RichThread
