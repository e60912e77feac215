#include "model/timeline_text.h"
#include "model/transcript_markup.h"
#include "qt_test_printers.h"
#include "ui/webtranscript/html/message_content_html.h"
#include "ui/webtranscript/html/message_row_html.h"
#include "ui/webtranscript/html/narrative_text.h"
#include "ui/webtranscript/html/page_images.h"
#include "ui/webtranscript/html/shimmer_status_html.h"
#include "ui/webtranscript/html/timeline_symbol_html.h"
#include "ui/webtranscript/html/worked_separator_html.h"

#include <QDir>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace MessageRowHtml;
using MessageContentHtml::RenderSettings;

namespace {

const QDateTime started = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

ChatMessage message(ChatMessage::Role role, const QString &text, ChatMessage::DisplayKind kind = ChatMessage::Plain{})
{
    ChatMessage made;
    made.id = u"M1"_s;
    made.role = role;
    made.text = text;
    made.displayKind = std::move(kind);
    return made;
}

RenderSettings markdownOff()
{
    RenderSettings settings;
    settings.markdownEnabled = false;
    return settings;
}

const QString skillChip
    = u"<span class=\"selected-skill-chip\">\n"
      "  <span class=\"selected-skill-chip-icon\" aria-hidden=\"true\"><span class=\"selected-skill-chip-icon-mask "
      "selected-skill-chip-icon-mask-skill\"></span></span>\n"
      "  <span class=\"selected-skill-chip-label\">%1</span>\n</span>"_s;

} // namespace

TEST(NarrativeText, LocalCommandMarkupAndNarration)
{
    using TranscriptMarkup::isClaudeLocalCommandMarkup;
    EXPECT_TRUE(isClaudeLocalCommandMarkup(u"\n <local-command-stdout>ok</local-command-stdout> \n"_s));
    EXPECT_TRUE(isClaudeLocalCommandMarkup(u"<local-command-caveat></local-command-caveat>"_s));
    EXPECT_FALSE(isClaudeLocalCommandMarkup(u"<local-command-stdout>ok</local-command-stdout> thanks"_s));
    EXPECT_TRUE(isClaudeLocalCommandMarkup(
        u"<command-name>/cost</command-name>\n<command-message>cost</command-message>\n<command-args></command-args>"_s));
    EXPECT_FALSE(isClaudeLocalCommandMarkup(u"<command-name>/cost</command-name> more"_s));
    EXPECT_FALSE(isClaudeLocalCommandMarkup(u"<command-name>/cost"_s));
    EXPECT_FALSE(isClaudeLocalCommandMarkup(u"<command-name>/cost</command-args>"_s));
    EXPECT_FALSE(isClaudeLocalCommandMarkup(u"  "_s));

    EXPECT_TRUE(TimelineText::isReasoningNarrativeText(u"OK. LET ME check"_s));
    EXPECT_FALSE(TimelineText::isReasoningNarrativeText(u"so let me"_s));

    const struct {
        QString line;
        bool narrative;
    } lines[] = {
        { u"I notice the bug"_s, false },
        { u"Now I'll check"_s, false },
        { u"I'll check"_s, true },
        { u"I\u2019ll check"_s, false },
        { u"1. First, let me read"_s, true },
        { u"1. Read the file"_s, false },
        { u"Good: so let me see"_s, true },
    };
    for (const auto &c : lines)
        EXPECT_EQ(NarrativeText::isNarrativeLine(c.line), c.narrative) << c.line.toStdString();

    EXPECT_EQ(NarrativeText::narrativeLines(u"I notice a thing.\r\nIt is small.\r\n\r\nDone"_s),
        (QStringList{ u"I notice a thing."_s, u"It is small."_s, u"Done"_s }));
    EXPECT_EQ(NarrativeText::narrativeLines(u"Intro\nI'll fix it\n  \nOutro"_s), QStringList{ u"I'll fix it"_s });
    EXPECT_TRUE(NarrativeText::narrativeLines(u"Plain answer.\nMore."_s).isEmpty());
}

TEST(WorkedSeparator, DurationsAndStates)
{
    const struct {
        double seconds;
        QString text;
    } durations[] = {
        { 59.9, u"0m 59s"_s },
        { 60, u"1m 0s"_s },
        { 42, u"0m 42s"_s },
        { 3725, u"62m 5s"_s },
        { -3, u"0m 0s"_s },
        { std::nan(""), u"0m 0s"_s },
        { std::numeric_limits<double>::infinity(), u"0m 0s"_s },
        { 1e300, u"0m 0s"_s },
    };
    for (const auto &c : durations)
        EXPECT_EQ(WorkedSeparatorHtml::workedDurationText(c.seconds), c.text) << c.seconds;

    AgentRunRecord run;
    run.runID = u"it's"_s;
    run.startedAt = started;
    const QString brain = TimelineSymbolHtml::timelineSymbolHTML(u"brain"_s);
    ASSERT_FALSE(brain.isEmpty());
    const QString label = u"<span class=\"worked-label\" role=\"button\" tabindex=\"0\" "
                          "aria-expanded=\"false\" data-cv-reasoning=\"1\" data-run-id=\"it&#39;s\">"_s;
    EXPECT_EQ(WorkedSeparatorHtml::workedSeparatorHTML(run, false, started),
        u"<div class=\"worked-separator\" data-live=\"0\">\n  "_s + label + brain
            + u"<span>Worked</span></span>\n</div>"_s)
        << "a run from history that records no length says no length";

    run.finishedAt = started.addSecs(-5);
    EXPECT_TRUE(WorkedSeparatorHtml::workedSeparatorHTML(run, false, started).contains(u">0m 0s<"_s));
    run.durationSeconds = 184.5;
    EXPECT_TRUE(WorkedSeparatorHtml::workedSeparatorHTML(run, false, started).contains(u">3m 4s<"_s));

    EXPECT_EQ(WorkedSeparatorHtml::workedSeparatorHTML(run, true, started.addSecs(-10)),
        u"<div class=\"worked-separator\" data-live=\"1\" data-started-at=\"1700000000000\">\n  "_s + label + brain
            + u"<span>Working for <span class=\"worked-duration\">0m 0s</span></span></span>\n</div>"_s)
        << "a start in the future";
    EXPECT_TRUE(WorkedSeparatorHtml::workedSeparatorHTML(run, true, started.addSecs(75)).contains(u">1m 15s<"_s));
}

TEST(WorkedSeparator, ModelPrefixNeedsAProviderIcon)
{
    AgentRunRecord run;
    run.runID = u"R"_s;
    run.startedAt = started;
    run.modelProvider = AIProvider::Claude;
    run.modelLabel = u"Opus <4>"_s;
    run.reasoningLabel = u"High"_s;
    run.reasoningTint = u"purple"_s;
    const QString icon = TimelineSymbolHtml::symbolSpanHTML(PageImages::providerIconImageURLs().value(u"claude"_s));
    EXPECT_TRUE(
        WorkedSeparatorHtml::workedSeparatorHTML(run, false, started)
            .contains(icon
                + u"<span>Opus &lt;4&gt; <span class=\"worked-reasoning worked-reasoning-purple\">High</span> - Worked<"_s));

    run.reasoningTint = QString();
    EXPECT_EQ(WorkedSeparatorHtml::workedReasoningLabelHTML(run),
        u" <span class=\"worked-reasoning worked-reasoning-\">High</span>"_s);
    run.reasoningTint = u"x\" onclick=\"y"_s;
    EXPECT_FALSE(WorkedSeparatorHtml::workedReasoningLabelHTML(run).contains(u"\" onclick"_s)) << "a tint is escaped";

    run.modelLabel = QString();
    const QString withoutLabel = WorkedSeparatorHtml::workedSeparatorHTML(run, false, started);
    EXPECT_TRUE(withoutLabel.contains(TimelineSymbolHtml::timelineSymbolHTML(u"brain"_s) + u"<span>Worked<"_s));
    EXPECT_FALSE(withoutLabel.contains(u"High"_s));
}

TEST(ShimmerStatus, OrbStatesAndEscaping)
{
    const struct {
        QString text;
        QString state;
    } cases[] = {
        { u"Thinking"_s, u"solving"_s },
        { u"Editing the search index"_s, u"searching"_s },
        { u"Already done"_s, u"searching"_s },
        { u"CREATING FILES"_s, u"shaping"_s },
        { u"Summarizing"_s, u"composing"_s },
        { u"Syncing"_s, u"connecting"_s },
        { u"Delegating"_s, u"weaving"_s },
        { u"Listening"_s, u"listening"_s },
        { u"Idle"_s, u"breathing"_s },
        { QString(), u"working"_s },
        { u"Zzz"_s, u"working"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShimmerStatusHtml::thinkingOrbState(c.text), c.state) << c.text.toStdString();
    EXPECT_EQ(ShimmerStatusHtml::shimmerStatusHTML(u"Thinking <&\">"_s),
        u"<div class=\"shimmer-status\">\n  <canvas class=\"thinking-orb\" data-cv-thinking-orb=\"1\" "
        u"data-orb-state=\"solving\" "
        "width=\"40\" height=\"40\" aria-hidden=\"true\"></canvas>\n  <div class=\"shimmer-text\" data-text=\"Thinking "
        "&lt;&amp;&quot;&gt;\">Thinking &lt;&amp;&quot;&gt;</div>\n</div>"_s);
}

TEST(MessageRowHtml, PartsAndBody)
{
    EXPECT_EQ(messagePartHTML(u" \n "_s, "message-text"_L1), QString());
    EXPECT_EQ(messagePartHTML(u" x "_s, "message-text"_L1), u"<div class=\"message-part message-text\"> x </div>"_s);
    EXPECT_EQ(messageBodyHTML({}, {}, {}, u"\n  "_s, false), QString());
    EXPECT_EQ(messageBodyHTML(u"I"_s, u"F"_s, u"C"_s, u"T"_s, false),
        u"<div class=\"message-part message-attachments\">I</div><div class=\"message-part message-files\">F</div>"
        "<div class=\"message-part message-text\">CT</div>"_s);
    EXPECT_EQ(messageBodyHTML(u"I"_s, u"F"_s, {}, u"T"_s, true),
        u"<div class=\"message-part message-attachments\">I</div><div class=\"message-body\"><div class=\"message-part "
        "message-files\">F</div><div class=\"message-part message-text\">T</div></div>"_s);
    EXPECT_EQ(messageBodyHTML(u"I"_s, {}, {}, {}, true), u"<div class=\"message-part message-attachments\">I</div>"_s);

    EXPECT_EQ(attachmentImageCardHTML(0, u"cv-file://local/a.png"_s, u"a.png"_s, 3),
        u"<span class=\"attachment-image-card\" style=\"--cv-i: 0; --cv-rev: 2\"><span "
        u"class=\"attachment-image-wow\"><img "
        "loading=\"lazy\" class=\"attachment-image\" src=\"cv-file://local/a.png\" alt=\"a.png\"></span></span>"_s);
}

TEST(MessageRowHtml, Attachments)
{
    // A folder whose name a URL spells escaped.
    const QString folder = u"/home/Ann L\u00e9e"_s;
    ChatMessage user = message(ChatMessage::Role::User, u"look"_s);
    user.attachmentPaths
        = { folder + u"/a b.png"_s, folder + u"/notes.txt"_s, folder + u"/c.JPG"_s, folder + u"/d.gif"_s };
    const auto [stack, files] = attachmentsHTML(user);
    EXPECT_TRUE(stack.startsWith(u"<div class=\"attachment-image-stack\" data-count=\"3\">"_s)) << stack.toStdString();
    EXPECT_TRUE(stack.contains(u"src=\"cv-file://local/home/Ann%20L%C3%A9e/a%20b.png\" alt=\"a b.png\""_s))
        << stack.toStdString();
    EXPECT_TRUE(stack.contains(u"--cv-i: 2; --cv-rev: 0"_s));
    EXPECT_EQ(files, u"<div class=\"attachment\">notes.txt</div>"_s);
    EXPECT_TRUE(hasDetachedAttachments(user, stack));

    user.attachmentPaths = { u"/tmp/<x>.txt"_s };
    const auto [noStack, fileList] = attachmentsHTML(user);
    EXPECT_TRUE(noStack.isEmpty());
    EXPECT_EQ(fileList, u"<div class=\"attachment\">&lt;x&gt;.txt</div>"_s);
    EXPECT_FALSE(hasDetachedAttachments(user, noStack));

    EXPECT_TRUE(isImageAttachment(u"/x/photo"_s, u"https://host/p.webp?s=2"_s));
    EXPECT_FALSE(isImageAttachment(u"/x/notes.md"_s, u"cv-file://local/x/notes.md"_s));
}

TEST(MessageRowHtml, SkillChips)
{
    ChatMessage user = message(ChatMessage::Role::User, u"use \uFFFC and \uFFFC and \uFFFC"_s);
    user.selectedSkills = { { u"1"_s, u"pdf"_s, u"PDF <tools>"_s }, { u"2"_s, u"web"_s, u"Web"_s } };
    ASSERT_FALSE(PageImages::skillIconImageURL().isEmpty());
    EXPECT_EQ(skillChipHTML(u"PDF <tools>"_s), skillChip.arg(u"PDF &lt;tools&gt;"_s));
    EXPECT_EQ(inlineSkillChipsHTML(user.text, user),
        u"use "_s + skillChip.arg(u"PDF &lt;tools&gt;"_s) + u" and "_s + skillChip.arg(u"Web"_s) + u" and "_s);
    EXPECT_EQ(selectedSkillChipsHTML(user), skillChip.arg(u"PDF &lt;tools&gt;"_s) + skillChip.arg(u"Web"_s));

    ChatMessage none = message(ChatMessage::Role::User, u"a \uFFFC b"_s);
    EXPECT_EQ(inlineSkillChipsHTML(none.text, none), none.text) << "placeholders without skills stay";
    EXPECT_EQ(selectedSkillChipsHTML(none), QString());

    // The chips of a message whose text places them inline are not drawn again as a group.
    const QString body = MessageContentHtml::messageRowBodyHTML(user, markdownOff());
    EXPECT_EQ(body.count(u"selected-skill-chip-label"_s), 2);
    ChatMessage oneSlot = user;
    oneSlot.text = u"only \uFFFC"_s;
    EXPECT_EQ(MessageContentHtml::messageRowBodyHTML(oneSlot, markdownOff()).count(u"selected-skill-chip-label"_s), 1);
    ChatMessage noSlot = user;
    noSlot.text = u"none"_s;
    EXPECT_EQ(MessageContentHtml::messageRowBodyHTML(noSlot, markdownOff()),
        u"<div class=\"message-part message-text\">"_s + selectedSkillChipsHTML(user)
            + u"<div class=\"plain-text\">none</div></div>"_s);
}

TEST(MessageRowHtml, LongUserMessages)
{
    const struct {
        QString text;
        bool isLong;
    } cases[] = {
        { QString(680, u'a'), true },
        { u"  "_s + QString(679, u'a') + u"\n\n"_s, false },
        { QStringList(13, u"x"_s).join(u'\n'), false },
        { (QStringList(14, u"line"_s)).join(u"\r\n"_s), true },
        { (QStringList(13, u"line"_s)).join(u"\n\n \n"_s), false },
        { (QStringList(14, u"é"_s)).join(u"\u2028"_s), true },
        { QString(), false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(isLongUserMessage(c.text), c.isLong) << c.text.left(40).toStdString();
    EXPECT_TRUE(isLongUserMessage(QString(680, u'a')));
    QString emoji;
    for (int i = 0; i < 679; ++i)
        emoji += u"\U0001F44D\U0001F3FD"_s;
    EXPECT_FALSE(isLongUserMessage(emoji)) << "characters as a person sees them";

    ChatMessage user = message(ChatMessage::Role::User, QString(700, u'a'));
    user.id = u"id\"1"_s;
    user.selectedSkills = { { u"1"_s, u"s"_s, u"S"_s } };
    EXPECT_EQ(userLongMessageCardHTML(user, user.text, u"C"_s),
        u"<div class=\"user-long-card\" role=\"button\" tabindex=\"0\" aria-label=\"Open full message\" "
        "data-cv-long-message=\"1\" data-message-id=\"id&quot;1\">\n  <div class=\"user-long-content\">"_s
            + skillChip.arg(u"S"_s) + u"C</div>\n</div>"_s);
    EXPECT_EQ(userLongMessageCardHTML(user, u"short"_s, u"C"_s), u"C"_s);
    EXPECT_FALSE(userLongMessageCardHTML(user, user.text + u"\uFFFC"_s, u"C"_s).contains(u"selected-skill-chip"_s));
}

TEST(MessageRowHtml, StylesAndMarkdownFallback)
{
    EXPECT_EQ(messageRowStyle(message(ChatMessage::Role::User, {})), u"bubble"_s);
    EXPECT_EQ(messageRowStyle(message(ChatMessage::Role::Assistant, {})), u"flat"_s);
    EXPECT_EQ(messageRowStyle(message(ChatMessage::Role::User, {}, ChatMessage::PermissionRequest{})), u"card"_s);
    EXPECT_EQ(messageRowStyle(message(ChatMessage::Role::System, {}, ChatMessage::TaskNotification{})), u"card"_s);
    EXPECT_EQ(messageRowStyle(message(ChatMessage::Role::User, {}, ChatMessage::ToolCall{})), u"bubble"_s);

    EXPECT_EQ(markdownContentHTML(u"Done"_s, true), u"<p>Done</p>"_s);
    EXPECT_EQ(markdownContentHTML(u" \r\n "_s, true), u"<div class=\"plain-text\"> \n </div>"_s)
        << "blank text falls back to the escaped plain block, line ends made LF";
}

TEST(MessageContentHtml, ContentByKind)
{
    RenderSettings plain = markdownOff();
    plain.progressRowShimmerEnabled = false;
    const struct {
        const char *name;
        ChatMessage message;
        QString html;
    } cases[] = {
        { "ProgressEmpty", message(ChatMessage::Role::Progress, u" "_s),
            u"<div class=\"muted-text plain-text\">Thinking</div>"_s },
        { "ProgressAnyKind",
            message(ChatMessage::Role::Progress, u"Hook <x>"_s, ChatMessage::ToolCall{ u"t"_s, u"ls"_s }),
            u"<div class=\"muted-text plain-text\">Hook &lt;x&gt;</div>"_s },
        { "ToolCall",
            message(ChatMessage::Role::Assistant, {}, ChatMessage::ToolCall{ u"Bash"_s, u"ls\t-la\n  src"_s }),
            u"<div class=\"muted-text\">Ran ls -la src</div>"_s },
        { "ToolResult", message(ChatMessage::Role::Assistant, {}, ChatMessage::ToolResult{ u"a <b>\nc"_s }),
            u"<div class=\"muted-text plain-text\">a &lt;b&gt;\nc</div>"_s },
        { "Permission",
            message(
                ChatMessage::Role::Assistant, {}, ChatMessage::PermissionRequest{ u"rm -rf \"x\""_s, u"R"_s, false }),
            u"<div class=\"notification-title\">Permission needed</div>\n<div>Allow this command for the current "
            u"session.</div>\n"
            "<div class=\"command-block\">\n  <div class=\"command-title\">rm -rf &quot;x&quot;</div>\n</div>"_s },
        { "PermissionResolved",
            message(ChatMessage::Role::Assistant, {}, ChatMessage::PermissionRequest{ u"ls"_s, {}, true }),
            u"<div class=\"notification-title\">Permission handled</div>\n<div>This permission request has already "
            u"been handled.</div>\n"
            "<div class=\"command-block\">\n  <div class=\"command-title\">ls</div>\n</div>"_s },
        { "Assistant", message(ChatMessage::Role::Assistant, u":::writing{tone=x}\nHi <b>\n:::"_s),
            u"<div class=\"cv-assistant-response\"><div class=\"plain-text\">Hi &lt;b&gt;</div></div>"_s },
        { "System", message(ChatMessage::Role::System, u"Note"_s), u"<div class=\"plain-text\">Note</div>"_s },
        { "User", message(ChatMessage::Role::User, u"Hi"_s), u"<div class=\"plain-text\">Hi</div>"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MessageContentHtml::messageContentHTML(c.message, plain), c.html) << c.name;

    RenderSettings shimmer;
    EXPECT_TRUE(MessageContentHtml::messageContentHTML(message(ChatMessage::Role::Progress, {}), shimmer)
                    .startsWith(u"<div class=\"shimmer-status\">"_s));
}

TEST(MessageContentHtml, ToolCallSummaries)
{
    const QString long121 = QString(121, u'x');
    const struct {
        QString command;
        QString summary;
    } cases[] = {
        { u"  "_s, u"Ran a command"_s },
        { u"open -a Safari"_s, u"Opened Safari"_s },
        { u"open -a \"Google Chrome\""_s, u"Opened Google Chrome"_s },
        { u"open -a \"Google Chrome\" --args x"_s, u"Opened \"Google Chrome\" --args x"_s },
        { u"open -a "_s, u"Ran open -a"_s },
        { QString(120, u'x'), u"Ran "_s + QString(120, u'x') },
        { long121, u"Ran "_s + QString(117, u'x') + u"..."_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MessageContentHtml::toolCallSummaryText(c.command), c.summary) << c.command.toStdString();
}

TEST(MessageContentHtml, TaskNotifications)
{
    ChatMessage::TaskNotificationInfo info{ u"T"_s, u"completed"_s, u"Agent \"Scout\" completed"_s,
        u"Found <3> files"_s, u"1200"_s, u" 7 "_s, u"65000"_s };
    EXPECT_EQ(MessageContentHtml::taskNotificationHTML(info, false, true),
        u"<div class=\"notification-title\">Scout \u00B7 Done</div>\n<div class=\"plain-text\">Found &lt;3&gt; "
        u"files</div>\n"
        "<div class=\"meta-row\"><span class=\"pill\">1m 5s</span><span class=\"pill\">1200 tokens</span><span "
        "class=\"pill\"> 7  tools</span></div>"_s);

    info.status = u"failed again"_s;
    info.result = u"  "_s;
    info.summary = u"Broke"_s;
    info.totalTokens = u" "_s;
    info.toolUses.reset();
    info.durationMs.reset();
    EXPECT_EQ(MessageContentHtml::taskNotificationHTML(info, false, true),
        u"<div class=\"notification-title\">Broke \u00B7 Failed Again</div>\n<div class=\"plain-text\">Broke</div>\n"_s);
}

TEST(MessageContentHtml, AgentRunLiveness)
{
    AgentRunRecord record;
    record.id = u"ID"_s;
    record.runID = u"RUN"_s;
    record.status = AgentRunStatus::Completed;
    RenderSettings settings;
    EXPECT_FALSE(MessageContentHtml::isRunLive(record, settings));
    settings.runLiveStateByRunID.insert(u"ID"_s, true);
    EXPECT_TRUE(MessageContentHtml::isRunLive(record, settings));
    settings.runLiveStateByRunID.insert(u"RUN"_s, false);
    EXPECT_FALSE(MessageContentHtml::isRunLive(record, settings));
    record.status = AgentRunStatus::Running;
    EXPECT_TRUE(MessageContentHtml::isRunLive(record, RenderSettings{}));
}
