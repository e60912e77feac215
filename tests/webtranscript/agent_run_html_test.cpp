#include "model/interrupted_run.h"
#include "model/run_timeline_digest.h"
#include "model/run_timeline_text.h"
#include "qt_test_printers.h"
#include "runs/run_narrative.h"
#include "storage/agent_run_store.h"
#include "test_environment.h"
#include "ui/webtranscript/html/agent_run_html.h"
#include "ui/webtranscript/html/edit_group_html.h"
#include "ui/webtranscript/html/final_response_text.h"
#include "ui/webtranscript/html/reasoning_display_rows.h"
#include "ui/webtranscript/html/shimmer_status_html.h"
#include "ui/webtranscript/html/timeline_inline_html.h"
#include "ui/webtranscript/html/timeline_symbol_html.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace AgentRunHtml;

namespace {

const QDateTime origin = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

AgentRunRecord run(AgentRunStatus status, const QStringList &milestones = {})
{
    AgentRunRecord record;
    record.id = u"ID"_s;
    record.runID = u"RUN"_s;
    record.status = status;
    record.startedAt = origin;
    for (const QString &text : milestones)
        record.logEntries.append({ QString::number(record.logEntries.size()),
            origin.addSecs(record.logEntries.size() + 1), AgentRunLogKind::Milestone, text, std::nullopt });
    return record;
}

// A row as the timeline builds it.
RunTimeline::TimelineRow row(const QString &text, const QStringList &details = {})
{
    RunTimeline::TimelineRow made;
    made.text = text;
    made.details = details;
    if (details.isEmpty())
        made.edited = RunTimelineText::parseEditedSummaryLine(text);
    return made;
}

GitDiffLine diffLine(
    GitDiffLine::Kind kind, std::optional<qint64> oldNumber, std::optional<qint64> newNumber, const QString &text)
{
    return { u"x"_s, kind, oldNumber, newNumber, text, std::nullopt };
}

WebTranscriptSpawnedSubagent scout()
{
    return { u"T-1"_s, u"Scout"_s, u"explorer"_s, origin, u"#FF0000"_s, std::nullopt, std::nullopt };
}

QString symbol(const QString &name)
{
    return TimelineSymbolHtml::timelineSymbolHTML(name);
}

} // namespace

TEST(AgentRunHtml, RowShapes)
{
    const AgentRunRecord record = run(AgentRunStatus::Completed);
    EXPECT_EQ(timelineRowHTML(row(u"Summarizing the results"_s), std::nullopt, record, false, true),
        u"<li class=\"timeline-group\">\n  <div class=\"final-message-separator\">\n    <div class=\"line\"></div>\n   "
        u" <div "
        "class=\"label\">Final message</div>\n    <div class=\"line\"></div>\n  </div>\n</li>"_s);

    const QString readItem = u"<span class=\"timeline-item\">"_s + symbol(u"book.closed"_s)
        + u"<span class=\"timeline-item-content\">Read 2 files</span></span>"_s;
    const QString details
        = u"<div class=\"timeline-detail\">Read a.txt</div><div class=\"timeline-detail\">Read b.txt</div>"_s;
    const QString disclosure
        = u"<li class=\"timeline-group\">\n  <details class=\"timeline-disclosure\">\n    <summary "
          "class=\"timeline-disclosure-summary\">\n      "_s
        + readItem
        + u"\n      <span class=\"timeline-chevron chevron-icon\" aria-hidden=\"true\"></span>\n    </summary>\n    "
          u"<div "
          "class=\"timeline-group-details\">"_s
        + details + u"</div>\n  </details>\n</li>"_s;
    RunTimeline::TimelineRow group = row(u"Read 2 files"_s, { u"Read a.txt"_s, u"Read b.txt"_s });
    EXPECT_EQ(timelineRowHTML(group, std::nullopt, record, false, true), disclosure);
    QString opened = disclosure;
    opened.replace(u"<details class=\"timeline-disclosure\">"_s, u"<details class=\"timeline-disclosure\" open>"_s);
    EXPECT_EQ(timelineRowHTML(group, std::nullopt, record, true, true), opened);

    group.isLiveGroup = true;
    EXPECT_EQ(timelineRowHTML(group, std::nullopt, record, false, true),
        u"<li class=\"timeline-group live\">\n  <div class=\"timeline-item\">"_s + symbol(u"book.closed"_s)
            + u"<span class=\"timeline-item-content\">Read 2 files</span></div>\n  <div class=\"timeline-group-details\">"_s
            + details + u"</div>\n</li>"_s);

    RunTimeline::TimelineRow terminal = row(u"Ran 2 terminal commands"_s, { u"ignored detail"_s });
    terminal.terminalCommands = { u"echo <a>"_s, u"ls"_s };
    EXPECT_EQ(timelineRowHTML(terminal, std::nullopt, record, false, true),
        u"<li class=\"timeline-group\">\n  <details class=\"timeline-disclosure timeline-terminal-disclosure\">\n    "
        u"<summary "
        "class=\"timeline-disclosure-summary\">\n      <span class=\"timeline-item\">"_s
            + symbol(u"terminal"_s)
            + u"<span class=\"timeline-item-content\">Ran 2 terminal commands</span></span>\n      <span "
              u"class=\"timeline-chevron "
              "chevron-icon\" aria-hidden=\"true\"></span>\n    </summary>\n    <div class=\"timeline-group-details "
              "timeline-terminal-details\"><pre class=\"timeline-terminal-command\"><code>echo "
              "&lt;a&gt;</code></pre><pre "
              "class=\"timeline-terminal-command\"><code>ls</code></pre></div>\n  </details>\n</li>"_s);

    EXPECT_EQ(timelineRowHTML(row(u"Let me look"_s), std::nullopt, record, false, true),
        u"<li class=\"timeline-item narrative\"><span class=\"timeline-item-content\">Let me look</span></li>"_s);
    RunTimeline::TimelineRow error = row(u"Detected an error"_s);
    error.isError = true;
    EXPECT_EQ(timelineRowHTML(error, std::nullopt, record, false, true),
        u"<li class=\"timeline-item error\">"_s + symbol(u"exclamationmark.triangle"_s)
            + u"<span class=\"timeline-item-content\">Detected an error</span></li>"_s);
    EXPECT_TRUE(timelineRowHTML(row(u"Summarizing"_s, { u"Read a"_s }), std::nullopt, record, false, true)
                    .contains(u"<details class=\"timeline-disclosure\">"_s))
        << "with details it is a group";
}

TEST(EditGroupHtml, GroupsAndDiffs)
{
    AgentRunRecord record = run(AgentRunStatus::Completed);
    record.editedFiles = { { u"/repo/src/App/main.cpp"_s, 12, 3, false }, { u"/other/MAIN.cpp"_s, 1, 1, false } };
    QList<GitDiffLine> lines{ diffLine(GitDiffLine::Kind::context(), std::nullopt, 7, u"int <x>;"_s),
        diffLine(GitDiffLine::Kind::addition(), std::nullopt, 8, u"a"_s),
        diffLine(GitDiffLine::Kind::deletion(), 8, {}, u"b"_s),
        diffLine(GitDiffLine::Kind::omittedContext(12), {}, {}, u"ignored"_s),
        diffLine(GitDiffLine::Kind::truncated(37), {}, {}, u"ignored"_s) };
    record.persistedInlineDiffLinesByPath = QHash<QString, QList<GitDiffLine>>{ { u"src/App/main.cpp"_s, lines } };

    const QString body = u"<div class=\"diff-line\">\n  <span class=\"diff-accent\"></span>\n  <span class=\"diff-num "
                         u"old\"></span>\n  <span "
                         "class=\"diff-num new\">7</span>\n  <span class=\"diff-code\">int &lt;x&gt;;</span>\n</div>"
                         "<div class=\"diff-line add\">\n  <span class=\"diff-accent\"></span>\n  <span "
                         "class=\"diff-num old\"></span>\n  <span "
                         "class=\"diff-num new\">8</span>\n  <span class=\"diff-code\">a</span>\n</div>"
                         "<div class=\"diff-line del\">\n  <span class=\"diff-accent\"></span>\n  <span "
                         "class=\"diff-num old\">8</span>\n  "
                         "<span class=\"diff-num new\"></span>\n  <span class=\"diff-code\">b</span>\n</div>"
                         "<div class=\"diff-line meta\">\u2026 12 unchanged lines omitted</div>"
                         "<div class=\"diff-line meta\">Diff truncated (37 more lines)</div>"_s;
    EXPECT_EQ(EditGroupHtml::editGroupHTML(u"Main.cpp"_s, 12, -3, record),
        u"<li class=\"timeline-group timeline-edit-group\">\n  <details class=\"timeline-disclosure "
        u"timeline-edit-disclosure\">\n"
        "    <summary class=\"timeline-disclosure-summary timeline-edit-summary\">\n      <span class=\"timeline-item "
        "edited-label\">Edited</span>\n      <span class=\"timeline-item edited-name\">Main.cpp</span>\n      <span "
        "class=\"run-file-plus\">+12</span>\n      <span class=\"run-file-minus\">-0</span>\n      <span "
        "class=\"timeline-chevron "
        "chevron-icon\" aria-hidden=\"true\"></span>\n    </summary>\n    <div class=\"timeline-edit-diff\">"_s
            + body + u"</div>\n  </details>\n</li>"_s);
    EXPECT_EQ(EditGroupHtml::editedFileNamed(u"MAIN.CPP"_s, record)->path, u"/repo/src/App/main.cpp"_s)
        << "the first file of that name wins";

    QList<GitDiffLine> many;
    for (int i = 0; i < 400; ++i)
        many.append(diffLine(GitDiffLine::Kind::context(), i, i, u"l"_s));
    record.persistedInlineDiffLinesByPath = QHash<QString, QList<GitDiffLine>>{ { u"/repo/src/App/main.cpp"_s, many } };
    EXPECT_EQ(
        EditGroupHtml::editDiffBodyHTML(u"/repo/src/App/main.cpp"_s, false, record).count(u"<div class=\"diff-line"_s),
        170);
    EXPECT_EQ(EditGroupHtml::editDiffBodyHTML(u"/repo/src/App/main.cpp"_s, true, record),
        u"<div class=\"diff-empty\">Too large to render inline</div>"_s);
    EXPECT_EQ(EditGroupHtml::editDiffBodyHTML(u"/repo/none.cpp"_s, false, record),
        u"<div class=\"diff-empty\">Inline diff unavailable for this file.</div>"_s);
    EXPECT_TRUE(
        EditGroupHtml::editGroupHTML(u"unknown.txt"_s, 1, 1, record)
            .contains(u"<div class=\"timeline-edit-diff\"><div class=\"diff-empty\">Inline diff unavailable for this "
                      "file.</div></div>"_s));
    EXPECT_TRUE(timelineRowHTML(row(u"Edited src/App/Main.cpp +12 -3"_s), std::nullopt, record, false, true)
                    .startsWith(u"<li class=\"timeline-group timeline-edit-group\">"_s));
    // Narration that speaks of an edit is narration: the page once drew it as an edit group.
    EXPECT_TRUE(timelineRowHTML(row(u"Then I edited Main.cpp +12 -3"_s), std::nullopt, record, false, true)
                    .startsWith(u"<li class=\"timeline-item narrative\">"_s));
}

TEST(TimelineInlineHtml, ActivityPhrasesAndChips)
{
    EXPECT_EQ(TimelineInlineHtml::rowActivityPhrase(row(u"Explored 2 files"_s, { u"  "_s, u"Read main.cpp"_s })),
        u"Reading"_s);
    EXPECT_EQ(TimelineInlineHtml::rowActivityPhrase(row(u"Thinking"_s)), u"Thinking"_s);
    EXPECT_EQ(TimelineInlineHtml::shownRowText(u"Editing /Users/x/App/Foo.txt"_s), u"Editing Foo.txt"_s);
    EXPECT_EQ(TimelineInlineHtml::shownRowText(u"Editing ~/notes.md"_s), u"Editing notes.md"_s);
    EXPECT_EQ(TimelineInlineHtml::shownRowText(u"Editing src/a.txt"_s), u"Editing src/a.txt"_s);
    EXPECT_EQ(TimelineInlineHtml::rowActivityPhrase(row(u"running"_s)), u"Thinking"_s);
    EXPECT_EQ(TimelineInlineHtml::rowActivityPhrase(row(u"Ran make"_s)), u"Running"_s);
    EXPECT_FALSE(TimelineInlineHtml::rowActivityPhrase(row(u"Let me see"_s)));

    WebTranscriptSpawnedSubagent subagent = scout();
    const QString chip
        = u"<span class=\"inline-subagent-name\" style=\"--cv-subagent-color: #FF0000;\" role=\"button\" "
          "tabindex=\"0\" aria-label=\"Open Scout subchat\" data-cv-subagent=\"1\" data-subagent-thread-id=\"T-1\" "
          "data-subagent-nickname=\"Scout\" data-subagent-agent-type=\"explorer\" data-subagent-model=\"\" "
          "data-subagent-description=\"\" data-subagent-color=\"#FF0000\">Scout</span>"_s;
    EXPECT_EQ(TimelineInlineHtml::subagentChipHTML(subagent), chip);
    EXPECT_EQ(TimelineInlineHtml::timelineInlineHTML(u"Spawned Scout (explorer)"_s, subagent, true),
        u"Spawned "_s + chip + u" (explorer)"_s);
    EXPECT_EQ(TimelineInlineHtml::timelineInlineHTML(u"Scout finished the scan"_s, subagent, true),
        chip + u" finished the scan"_s);
    EXPECT_EQ(TimelineInlineHtml::timelineInlineHTML(u"scout finished"_s, subagent, true), u"scout finished"_s);

    subagent.agentDescription = u"Looks \"around\""_s;
    EXPECT_TRUE(TimelineInlineHtml::subagentChipHTML(subagent).contains(
        u"data-subagent-description=\"Looks &quot;around&quot;\""_s));

    AgentRunRecord record = run(AgentRunStatus::Completed, { u"Both tasks finished"_s });
    EXPECT_FALSE(TimelineInlineHtml::runMentionsSubagents(record, {}, {}));
    EXPECT_TRUE(TimelineInlineHtml::runMentionsSubagents(record, {}, { scout() }));
    EXPECT_TRUE(TimelineInlineHtml::runMentionsSubagents(
        AgentRunRecord{}, { row(u"x"_s, { u"a sub-agent ran"_s }) }, { scout() }));
    EXPECT_FALSE(TimelineInlineHtml::runMentionsSubagents(AgentRunRecord{}, { row(u"Read a.txt"_s) }, { scout() }));
}

TEST(FinalResponseText, Paragraphs)
{
    const QList<RunTimeline::TimelineRow> rows{ row(u"Read 2 files"_s, { u"Read a.txt"_s }), row(u"Ran the tests"_s) };
    const struct {
        const char *name;
        QString summary;
        bool mentions;
        QString expected;
    } cases[] = {
        { "SingleParagraph", u"  Ran the tests \n"_s, false, u"Ran the tests"_s },
        { "AllRepeat", u"Ran the tests\n\nread a.txt"_s, false, u"read a.txt"_s },
        { "LeadingNarration", u"Let me summarize.\n\nAll tests pass."_s, false, u"All tests pass."_s },
        { "OnlyNarration", u"Let me summarize."_s, false, u"Let me summarize."_s },
        { "TypographicApostrophe", u"I\u2019m done.\n\nThe fix."_s, false, u"The fix."_s },
        { "Duplicates", u"Result A.\n\nresult  a.\n\nResult B."_s, true, u"Result A.\n\nResult B."_s },
        { "NarrationRepeatingTimeline", u"I'll recap:\nRan the tests\nRead a.txt\n\nAnswer."_s, true, u"Answer."_s },
        { "RepeatedTail", u"A.\n\nB.\n\nC.\n\nB.\n\nC."_s, true, u"A.\n\nB.\n\nC."_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(FinalResponseText::assistantResponseText(c.summary, rows, {}, c.mentions), c.expected) << c.name;
    EXPECT_EQ(FinalResponseText::removingRepeatedTailBlocks({ u"A"_s, u"B"_s, u"C"_s, u"C"_s, u"C"_s }),
        (QStringList{ u"A"_s, u"B"_s, u"C"_s }));
    EXPECT_EQ(FinalResponseText::removingRepeatedTailBlocks({ u"A"_s, u"B"_s, u"A"_s, u"B"_s }),
        (QStringList{ u"A"_s, u"B"_s }));
    EXPECT_TRUE(FinalResponseText::isNarrationParagraph(u"I'm on it"_s));
}

TEST(AgentRunHtml, BlockParts)
{
    AgentRunRecord finished
        = run(AgentRunStatus::Completed, { u"Reading a.txt"_s, u"The code looks fine."_s, u"Ran make"_s });
    finished.logEntries[1].kind = AgentRunLogKind::AssistantText;
    finished.finalSummary = u"Done"_s;
    EXPECT_EQ(agentRunHTML(finished, false, {}, true, true),
        u"<div class=\"run-block\"><div class=\"cv-assistant-response\"><p>Done</p></div></div>"_s);

    finished.finalSummary.clear();
    finished.editedFiles = { { u"a.txt"_s, 3, 0, false }, { u"b.txt"_s, -1, 0, false } };
    const QString pill
        = u"<div class=\"changes-separator\">\n  <span class=\"worked-label changes-pill\" role=\"button\" "
          "tabindex=\"0\" aria-expanded=\"false\" data-cv-changes=\"1\" "
          "data-run-id=\"RUN\">\n    <span class=\"changes-pill-label\">2 files changed</span>\n    <span "
          "class=\"run-file-plus\">+3</span>\n    <span class=\"run-file-minus\">-0</span>\n  </span>\n</div>"_s;
    EXPECT_EQ(changesPillHTML(finished), pill);
    const QString html = agentRunHTML(finished, false, {}, true, true);
    EXPECT_EQ(html,
        u"<div class=\"run-block\"><ul class=\"timeline-list\">"_s
            + timelineRowHTML(row(u"Read a.txt"_s), std::nullopt, finished, false, true)
            + timelineRowHTML(row(u"Ran make"_s), std::nullopt, finished, false, true) + u"</ul>"_s + pill
            + u"</div>"_s)
        << "an empty summary lists the rows that are not narrative";

    AgentRunRecord live = finished;
    live.status = AgentRunStatus::Running;
    live.finalSummary = u"Not yet"_s;
    live.currentActivity = AgentActivityLabel::Editing;
    const QString liveHTML = agentRunHTML(live, true, {}, false, true);
    EXPECT_TRUE(
        liveHTML.startsWith(u"<div class=\"run-block\"><ul class=\"timeline-list\" data-cv-soft-exit=\"1\">"_s));
    EXPECT_TRUE(liveHTML.contains(u"The code looks fine."_s)) << "narrative rows stay while live";
    EXPECT_FALSE(liveHTML.contains(u"changes-pill"_s));
    EXPECT_TRUE(liveHTML.endsWith(u"</ul><div class=\"cv-assistant-response\"><div class=\"plain-text\">Not "
                                  u"yet</div></div><div class=\"run-live-status\" data-cv-soft-exit=\"1\">"_s
        + ShimmerStatusHtml::shimmerStatusHTML(u"Running"_s) + u"</div></div>"_s))
        << "the answer being written shows above the live status";
}

// While a run streams its answer, the answer shows in full and formatted, not as the one-line
// narrative entry the log keeps of it (its lines joined, its marks raw, cut after 1,200 characters).
TEST(AgentRunHtml, ALiveAnswerShowsFormattedAndWhole)
{
    const QString answer = u"# Plan\n\n1. First step\n   - detail\n2. Second step\n\n| Step | Cost |\n|:--|--:|\n"
                           u"| a | 1 |\n\n"_s
        + QString(1500, u'w') + u" end of the answer"_s;
    AgentRunRecord live = run(AgentRunStatus::Running, { u"Read a.txt"_s, u"Let me look at the tests."_s });
    live.logEntries[1].kind = AgentRunLogKind::AssistantText;
    // The live narrative entry, as the stream handler keeps it: the answer's narration lines, cut.
    const std::optional<QString> digest = RunNarrative::narrativeDigest(answer);
    ASSERT_TRUE(digest);
    live.logEntries.append({ u"N"_s, live.startedAt.addSecs(5), AgentRunLogKind::AssistantText, *digest, {} });
    live.finalSummary = answer;
    const QString html = agentRunHTML(live, true, {}, true, true);

    EXPECT_TRUE(html.contains(u"<div class=\"cv-assistant-response\"><h1>Plan</h1>"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"<ol><li>First step<ul><li>detail</li></ul></li><li>Second step</li></ol>"_s));
    EXPECT_TRUE(html.contains(u"<td class=\"align-left\">a</td>"_s));
    EXPECT_TRUE(html.contains(u"end of the answer"_s)) << "no cut";
    EXPECT_FALSE(html.contains(u"\u2026"_s)) << "the cut narrative entry is not drawn";
    EXPECT_FALSE(html.contains(u"# Plan"_s)) << "no raw marks";
    EXPECT_TRUE(html.contains(u"Let me look at the tests."_s)) << "earlier narration stays in the timeline";
    EXPECT_LT(html.indexOf(u"timeline-list"_s), html.indexOf(u"cv-assistant-response"_s));
    EXPECT_FALSE(html.contains(u"run-live-status"_s)) << "no \"Thinking\" under the answer it writes";
}

TEST(AgentRunHtml, LiveStatusAndKeyErrors)
{
    AgentRunRecord record = run(AgentRunStatus::Running);
    record.currentActivity = AgentActivityLabel::Validating;
    EXPECT_EQ(runLiveStatusPhrase(record, { row(u"Read a.txt"_s), row(u"Let me think about it"_s) }), u"Validating"_s);
    EXPECT_EQ(runLiveStatusPhrase(record, { row(u"Let me think"_s), row(u"Read a.txt"_s) }), u"Reading"_s);
    EXPECT_EQ(runLiveStatusPhrase(record, {}), u"Validating"_s);

    // "Thinking" only while the agent thinks: not while its answer streams, not while a step waits
    // for the user's approval.
    AgentRunRecord thinking = run(AgentRunStatus::Running);
    thinking.currentActivity = AgentActivityLabel::Thinking;
    const QList<RunTimeline::TimelineRow> reasoning{ row(u"Let me think about it"_s) };
    EXPECT_EQ(runLiveStatusPhrase(thinking, reasoning), u"Thinking"_s);
    const QList<RunTimeline::TimelineRow> waiting{ row(u"Let me think"_s),
        row(u"Waiting for approval: touch a.txt"_s) };
    EXPECT_EQ(runLiveStatusPhrase(thinking, waiting), std::nullopt);
    EXPECT_TRUE(agentRunHTML(thinking, true, {}, true, true).contains(u"run-live-status"_s));
    thinking.finalSummary = u"Here is what I found"_s;
    EXPECT_EQ(runLiveStatusPhrase(thinking, reasoning), std::nullopt);
    EXPECT_FALSE(agentRunHTML(thinking, true, {}, true, true).contains(u"run-live-status"_s));
    thinking.currentActivity = AgentActivityLabel::Summarizing;
    EXPECT_EQ(runLiveStatusPhrase(thinking, reasoning), u"Summarizing"_s);

    AgentRunRecord failed = run(AgentRunStatus::Failed);
    for (int i = 0; i < 20; ++i)
        failed.logEntries.append(
            { QString::number(i), origin, AgentRunLogKind::Stderr, u" error %1 "_s.arg(i), std::nullopt });
    const auto lines = keyErrorLines(failed);
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.first(), (HTMLCommandOutputLine{ u"error 4"_s, true }));
    failed.status = AgentRunStatus::Completed;
    EXPECT_TRUE(keyErrorLines(failed).isEmpty());
}

// A run that a crash or a kill cut short is closed as interrupted when its record is read again: its
// card shows what it had answered and then why it stops there, once, in the page and in the native
// card alike.
TEST(AgentRunHtml, AnInterruptedRunSaysWhyUnderItsCutAnswer)
{
    const QString reason = AgentRunStore::interruptedRunMessage();
    AgentRunRecord cut = run(AgentRunStatus::Running, { u"Reading a.txt"_s });
    cut.finalSummary = u"Half an answer"_s;
    AgentRunStore::closeAsInterrupted(cut);
    ASSERT_TRUE(InterruptedRun::wasInterrupted(cut));
    const QString html = agentRunHTML(cut, false, {}, true, true);
    EXPECT_TRUE(html.contains(u"<p>Half an answer</p>"_s)) << html.toStdString();
    EXPECT_EQ(html.count(reason), 1) << html.toStdString();
    EXPECT_LT(html.indexOf(u"Half an answer"_s), html.indexOf(reason));
    EXPECT_EQ(RunTimelineDigest::finalMessageText(cut, {}, {}), u"Half an answer\n\n"_s + reason);

    // Cut before it said anything: the reason is its summary, shown once.
    AgentRunRecord silent = run(AgentRunStatus::Running);
    AgentRunStore::closeAsInterrupted(silent);
    EXPECT_EQ(agentRunHTML(silent, false, {}, true, true).count(reason), 1);
    EXPECT_EQ(RunTimelineDigest::finalMessageText(silent, {}, {}), reason);

    // Another failure is no interruption.
    AgentRunRecord failed = run(AgentRunStatus::Failed);
    failed.finalSummary = u"It broke"_s;
    EXPECT_FALSE(InterruptedRun::wasInterrupted(failed));
    EXPECT_FALSE(agentRunHTML(failed, false, {}, true, true).contains(reason));
    EXPECT_FALSE(InterruptedRun::endMark(failed));
}

// A run the user cut short says how under what it had answered: Stop, or a message sent while it
// worked. Cut before it said anything, the line stands alone (the log entry that marks it is no
// answer); a run cancelled without either entry (replaced by a plan's answer) says nothing.
TEST(AgentRunHtml, ACutAnswerSaysWhetherItWasStoppedOrInterrupted)
{
    const struct {
        QString logged;
        QString mark;
    } cases[] = {
        { InterruptedRun::stoppedByUser(), u"Stopped"_s },
        { InterruptedRun::interruptedByNextMessage(), u"Interrupted by your next message"_s },
    };
    for (const auto &c : cases) {
        AgentRunRecord cut = run(AgentRunStatus::Cancelled, { u"Reading a.txt"_s });
        cut.finalSummary = u"Every change that was m"_s;
        cut.logEntries.append({ u"end"_s, origin, AgentRunLogKind::Stderr, c.logged, std::nullopt });
        EXPECT_EQ(InterruptedRun::endMark(cut), c.mark);
        const QString html = agentRunHTML(cut, false, {}, true, true);
        EXPECT_TRUE(html.contains(u"<div class=\"run-end-mark\" role=\"status\">"_s + c.mark + u"</div>"_s))
            << html.toStdString();
        EXPECT_LT(html.indexOf(u"Every change that was m"_s), html.indexOf(c.mark));
        EXPECT_EQ(RunTimelineDigest::finalMessageText(cut, {}, {}), u"Every change that was m\n\n"_s + c.mark);
        EXPECT_FALSE(agentRunHTML(cut, true, {}, true, true).contains(c.mark)) << "not while it is live";

        cut.finalSummary = c.logged;
        EXPECT_FALSE(agentRunHTML(cut, false, {}, true, true).contains(c.logged));
        EXPECT_EQ(agentRunHTML(cut, false, {}, true, true).count(c.mark), 1);
        EXPECT_EQ(RunTimelineDigest::finalMessageText(cut, {}, {}), c.mark);
    }
    AgentRunRecord replaced = run(AgentRunStatus::Cancelled);
    replaced.finalSummary = u"Half"_s;
    EXPECT_FALSE(InterruptedRun::endMark(replaced));
    EXPECT_FALSE(agentRunHTML(replaced, false, {}, true, true).contains(u"run-end-mark"_s));
}

TEST(AgentRunHtml, PlanCards)
{
    AgentRunRecord plan = run(AgentRunStatus::Completed);
    plan.isPlanRun = true;
    plan.planFilePath = TestEnvironment::scratchHome() + u"/missing.md"_s;
    plan.finalSummary = u"Fallback"_s;
    plan.editedFiles = { { u"x.txt"_s, 1, 0, false } };
    EXPECT_EQ(agentRunHTML(plan, false, {}, true, true),
        u"<div class=\"run-block\"><div class=\"plan-card\">\n  <div class=\"plan-card-header\"><span "
        "class=\"plan-badge\">Plan</span></div>\n  <div class=\"plan-card-body\"><p>Fallback</p></div>\n</div></div>"_s)
        << "a missing plan file shows the response; a plan run has no changes pill";

    const QString path
        = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/plan.md"_s, QByteArray(1600, 'p'));
    plan.planFilePath = u"  "_s + path + u"\n"_s;
    const QString longForm = agentRunHTML(plan, false, {}, false, true);
    const QString id = u"plan-"_s + QString::number(quint64(qHash(u"RUN"_s)));
    EXPECT_TRUE(longForm.contains(
        u"<div class=\"plan-card-body\">\n    <input type=\"checkbox\" class=\"plan-long-input\" id=\""_s + id
        + u"\">\n    <div class=\"plan-long-content\"><div class=\"plain-text\">"_s))
        << longForm.left(300).toStdString();
    EXPECT_TRUE(
        longForm.contains(u"<label class=\"plan-expand-label\" for=\""_s + id + u"\"></label>\n  </div>\n</div>"_s));
    EXPECT_FALSE(agentRunHTML(plan, true, {}, false, true).contains(u"plan-long-input"_s)) << "a live card is short";
    TestEnvironment::writeFile(path, QByteArray(1599, 'p'));
    EXPECT_FALSE(agentRunHTML(plan, false, {}, false, true).contains(u"plan-long-input"_s));

    // A FIFO named as the plan file is never opened: it would block the build.
    const QString fifo = TestEnvironment::scratchHome() + u"/plan.fifo"_s;
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(resolvedPlanText(fifo, u"fallback"_s), u"fallback"_s);
    EXPECT_EQ(resolvedPlanText(u"/dev/zero"_s, u"fallback"_s), u"fallback"_s);
    EXPECT_EQ(resolvedPlanText(QString(), u"fallback"_s), u"fallback"_s);

    AgentRunRecord livePlan = run(AgentRunStatus::Running);
    livePlan.isPlanRun = true;
    livePlan.editedFiles
        = { { u"a.txt"_s, 1, 0, false }, { u"docs/Plan.MD"_s, 1, 0, false }, { u"plan.md"_s, 1, 0, false } };
    EXPECT_EQ(fallbackPlanFilePath(false, livePlan, true), u"plan.md"_s);
    EXPECT_FALSE(fallbackPlanFilePath(true, livePlan, true));
    EXPECT_FALSE(fallbackPlanFilePath(false, livePlan, false));
}

// A plan card only for a plan; the run's final answer is shown in either case, once.
TEST(AgentRunHtml, AnOrdinaryRunThatEditsMarkdownShowsItsAnswer)
{
    AgentRunRecord readme = run(AgentRunStatus::Completed);
    readme.editedFiles = { { u"README.md"_s, 3, 1, false } };
    readme.fileSummary = { 1, 3, 1 };
    readme.finalSummary = u"I added an install section to the README."_s;
    const QString html = agentRunHTML(readme, false, {}, true, true);
    EXPECT_FALSE(html.contains(u"plan-card"_s)) << html.toStdString();
    EXPECT_TRUE(
        html.contains(u"<div class=\"cv-assistant-response\"><p>I added an install section to the README.</p>"_s))
        << html.toStdString();
    EXPECT_TRUE(html.contains(u"changes-pill"_s));

    AgentRunRecord plan = readme;
    plan.isPlanRun = true;
    plan.planFilePath = TestEnvironment::writeFile(
        TestEnvironment::scratchHome() + u"/the-plan.md"_s, QByteArray("1. Write the install section."));
    const QString planned = agentRunHTML(plan, false, {}, true, true);
    EXPECT_TRUE(planned.contains(u"plan-card"_s));
    EXPECT_TRUE(planned.contains(u"Write the install section."_s));
    EXPECT_TRUE(planned.contains(u"I added an install section to the README."_s)) << "the answer beside the plan";
}
