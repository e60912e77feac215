#include "transcript_fixture_thread.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace FixtureThread {

namespace {

const QDateTime start = QDateTime::fromSecsSinceEpoch(1'760'000'000, Qt::UTC);

const QString requests[] = {
    u"The parser drops quoted paths with spaces. Can you fix it and add a test?"_s,
    u"Why does the sidebar jump when a thread finishes? Please look into it."_s,
    u"Rename `loadThread` to `readThread` everywhere and update the docs."_s,
};

const QString answers[] = {
    u"Fixed. The tokenizer now keeps a quoted path whole:\n\n"
    "- `splitShellWords` reads single and double quotes\n"
    "- the test covers `\"My Documents/a b.txt\"`\n\n"
    "```cpp\nconst QStringList words = MessageText::splitShellWords(command);\n```\n\n"
    "All **42** tests pass."_s,
    u"The jump came from the list model resetting on every change. It now changes rows by id:\n\n"
    "| before | after |\n|---|---|\n| reset | dataChanged |\n| 12 ms | 0.4 ms |\n\n"
    "The scroll position stays where it was."_s,
    u"Done: 14 call sites renamed, the README updated, and the old name kept nowhere."_s,
};

ChatMessage runMessage(int turn, const QDateTime &at)
{
    AgentRunRecord run;
    run.id = u"RUN-RECORD-%1"_s.arg(turn);
    run.runID = u"RUN-%1"_s.arg(turn);
    run.messageID = u"M-%1-run"_s.arg(turn);
    run.startedAt = at;
    run.finishedAt = at.addSecs(95);
    run.durationSeconds = 95;
    run.status = AgentRunStatus::Completed;
    run.modelProvider = AIProvider::Claude;
    run.modelLabel = u"Opus"_s;
    const QList<std::pair<AgentRunLogKind, QString>> log{
        { AgentRunLogKind::Milestone, u"Reading src/model/message_text.cpp"_s },
        { AgentRunLogKind::Command, u"rg -n splitShellWords src"_s },
        { AgentRunLogKind::Stdout, u"src/model/message_text.cpp:212"_s },
        { AgentRunLogKind::AssistantText, u"Let me look at how quotes are handled."_s },
        { AgentRunLogKind::Milestone, u"Edited src/model/message_text.cpp +12 -3"_s },
        { AgentRunLogKind::Command, u"ctest --test-dir build -R MessageText"_s },
    };
    for (qsizetype i = 0; i < log.size(); ++i)
        run.logEntries.append({ u"L-%1-%2"_s.arg(turn).arg(i), at.addSecs(i * 10), log[i].first, log[i].second, {} });
    run.editedFiles = { { u"/repo/src/model/message_text.cpp"_s, 12, 3, false },
        { u"/repo/tests/model/message_text_test.cpp"_s, 20, 0, false } };
    run.fileSummary = AgentRunSummary::fromEditedFiles(run.editedFiles);
    run.finalSummary = answers[turn % 3];
    ChatMessage message;
    message.id = run.messageID;
    message.role = ChatMessage::Role::Assistant;
    message.timestamp = at;
    message.text = run.finalSummary;
    message.displayKind = ChatMessage::AgentRun{ std::move(run) };
    return message;
}

} // namespace

QList<ChatMessage> messages(int count)
{
    QList<ChatMessage> list;
    list.reserve(count);
    for (int turn = 0; list.size() < count; ++turn) {
        const QDateTime at = start.addSecs(turn * 600);
        ChatMessage user;
        user.id = u"M-%1-user"_s.arg(turn);
        user.role = ChatMessage::Role::User;
        user.timestamp = at;
        user.text = requests[turn % 3];
        list.append(user);
        if (turn % 2 == 0 && list.size() < count)
            list.append(runMessage(turn, at.addSecs(5)));
        if (list.size() < count) {
            ChatMessage answer;
            answer.id = u"M-%1-answer"_s.arg(turn);
            answer.role = ChatMessage::Role::Assistant;
            answer.timestamp = at.addSecs(100);
            answer.text = answers[(turn + 1) % 3];
            list.append(answer);
        }
    }
    if (list.constLast().role != ChatMessage::Role::Assistant)
        list.last() = [] {
            ChatMessage answer;
            answer.id = u"M-last-answer"_s;
            answer.role = ChatMessage::Role::Assistant;
            answer.text = answers[0];
            return answer;
        }();
    return list;
}

} // namespace FixtureThread
