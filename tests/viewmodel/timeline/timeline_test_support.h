#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "run_record_builder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Run records and messages shaped like those the claude runner records: milestones "Reading
// <file>", "Searching <query>", "Editing <path>" and "Edited <file> +a -d", shell commands, the
// agent's narration, entries one second apart.
namespace TimelineTest {

using namespace Qt::StringLiterals;

inline const QDateTime origin = RunRecordBuilder::origin;

// The shared builder with the steps a claude run records.
struct RunBuilder : RunRecordBuilder {
    using RunRecordBuilder::RunRecordBuilder;

    RunBuilder &milestones(const QStringList &texts)
    {
        RunRecordBuilder::milestones(texts);
        return *this;
    }
    RunBuilder &command(const QString &text)
    {
        log(AgentRunLogKind::Command, text);
        return *this;
    }
    RunBuilder &says(const QString &text)
    {
        log(AgentRunLogKind::AssistantText, text);
        return *this;
    }
    RunBuilder &edited(const QString &path, qint64 additions, qint64 deletions)
    {
        record.editedFiles.append({ path, additions, deletions, false });
        record.fileSummary = AgentRunSummary::fromEditedFiles(record.editedFiles);
        return *this;
    }
    RunBuilder &summary(const QString &text)
    {
        record.finalSummary = text;
        return *this;
    }
    RunBuilder &activity(AgentActivityLabel label)
    {
        setCurrentActivity(label, record);
        return *this;
    }
};

// A run that read two files, ran the tests, edited one file and summed up: the shape of a small
// finished (or, with `status` running, live) claude run.
inline AgentRunRecord readRunEditRun(
    AgentRunStatus status = AgentRunStatus::Completed, const QString &runID = u"RUN-1"_s)
{
    RunBuilder run(status, runID);
    run.says(u"I'll look at how the parser reads a config line first."_s)
        .milestones({ u"Reading parser.c"_s, u"Reading parser_test.c"_s, u"Searching parse_line"_s })
        .command(u"make test"_s)
        .milestones({ u"Editing /work/project/src/parser.c"_s, u"Edited parser.c +12 -3"_s })
        .edited(u"/work/project/src/parser.c"_s, 12, 3)
        .activity(status == AgentRunStatus::Running ? AgentActivityLabel::Editing : AgentActivityLabel::Summarizing);
    if (status != AgentRunStatus::Running)
        run.summary(
            u"The parser now skips comment lines, and a test covers a config with comments.\n\nAll 24 tests pass."_s);
    return run.record;
}

inline ChatMessage message(const QString &id, ChatMessage::Role role, const QString &text)
{
    ChatMessage m;
    m.id = id;
    m.role = role;
    m.text = text;
    m.timestamp = origin;
    return m;
}

} // namespace TimelineTest
