#include "bench_run_records.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace BenchRunRecords {

AgentRunRecord agentRun(int index, int logEntries)
{
    AgentRunRecord run;
    run.id = u"REC-%1"_s.arg(index);
    run.runID = u"RUN-%1"_s.arg(index);
    run.status = index % 25 == 0 ? AgentRunStatus::Failed : AgentRunStatus::Completed;
    run.startedAt = origin.addSecs(index * 600);
    static const QStringList commands{ u"rg -n parseConfig src"_s, u"cat src/config/reader.cpp"_s,
        u"sed -n 1,80p src/config/writer.cpp"_s, u"git status --short"_s, u"cmake --build build --target app"_s,
        u"ctest --test-dir build -R Config"_s, u"find . -name '*.json'"_s, u"npm test"_s };
    static const QStringList milestones{ u"Reading src/config/reader.cpp"_s, u"Searching parseConfig"_s,
        u"Explored 3 files"_s, u"Editing src/config/writer.cpp"_s, u"Running tests"_s, u"Thinking"_s };
    for (int i = 0; i < logEntries; ++i) {
        AgentRunLogEntry entry{ u"%1-%2"_s.arg(index).arg(i), run.startedAt.addSecs(i), AgentRunLogKind::Command, {},
            {} };
        switch (i % 6) {
        case 0:
        case 1:
            entry.text = commands[(i + index) % commands.size()];
            break;
        case 2:
        case 3:
            entry.kind = AgentRunLogKind::Milestone;
            entry.text = milestones[(i + index) % milestones.size()];
            break;
        case 4:
            entry.kind = AgentRunLogKind::AssistantText;
            entry.text = u"Let me check how the writer orders keys before step %1."_s.arg(i);
            break;
        default:
            entry.kind = run.status == AgentRunStatus::Failed ? AgentRunLogKind::Stderr : AgentRunLogKind::Stdout;
            entry.text = u"error: expected ';' after expression at line %1"_s.arg(i);
            break;
        }
        run.logEntries.append(entry);
    }
    run.logEntries.append({ u"%1-edit"_s.arg(index), run.startedAt.addSecs(logEntries), AgentRunLogKind::Milestone,
        u"Edited src/config/writer.cpp +12 -3"_s, {} });
    run.editedFiles = { { u"/repo/src/config/writer.cpp"_s, 12, 3, false } };
    QList<GitDiffLine> diff;
    for (int line = 0; line < 60; ++line)
        diff.append(
            { QString::number(line), line % 5 == 0 ? GitDiffLine::Kind::addition() : GitDiffLine::Kind::context(), line,
                line, u"    values.insert(key, value); // line %1"_s.arg(line), std::nullopt });
    run.persistedInlineDiffLinesByPath = QHash<QString, QList<GitDiffLine>>{ { run.editedFiles.first().path, diff } };
    run.finalSummary = index % 3 == 0 ? QString()
                                      : u"Let me summarize.\n\nThe writer now keeps keys sorted, and the reader skips "
                                        "comments.\n\nAll 214 tests pass."_s;
    run.fileSummary = { 1, 12, 3 };
    return run;
}

} // namespace BenchRunRecords
