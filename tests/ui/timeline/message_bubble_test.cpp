#include "timeline_test_support.h"
#include "ui/timeline/bubble_render_signature.h"
#include "ui/timeline/message_bubble_presentation.h"
#include "ui/timeline/message_bubble_traits.h"
#include "viewmodel/timeline/timeline_values.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Role = ChatMessage::Role;
using TimelineTest::message;

namespace {

ChatMessage userMessage(const QString &text, const QStringList &attachments = {})
{
    ChatMessage m = message(u"U1"_s, Role::User, text);
    m.attachmentPaths = attachments;
    return m;
}

TEST(MessageBubbleTraits, ChromeImagesAndLongTexts)
{
    struct Case {
        const char *name;
        ChatMessage message;
        bool showImages;
        bool chrome;
        int images;
        bool longText;
    };
    const Case cases[] = {
        { "short text", userMessage(u"Hi"_s), true, true, 0, false },
        { "2500 units keep the chrome", userMessage(QString(2500, u'a')), true, true, 0, false },
        { "2501 units stand alone", userMessage(QString(2501, u'a')), true, false, 0, true },
        { "images shown stand alone", userMessage({}, { u"/p/a.png"_s, u"/p/b.pdf"_s }), true, false, 1, false },
        { "images as chips keep the chrome", userMessage({}, { u"/p/a.png"_s }), false, true, 1, false },
        { "long text under images is no long text", userMessage(QString(3000, u'a'), { u"/p/a.png"_s }), true, false, 1,
            false },
        { "assistant text has no chrome", message(u"A"_s, Role::Assistant, u"Hi"_s), true, false, 0, false },
    };
    for (const Case &c : cases) {
        const MessageBubbleTraits traits = MessageBubbleTraits::of(c.message, c.showImages);
        EXPECT_EQ(traits.showsBubbleChrome, c.chrome) << c.name;
        EXPECT_EQ(traits.imageAttachmentPaths.size(), c.images) << c.name;
        EXPECT_EQ(traits.isLongUserText, c.longText) << c.name;
    }
    // A run's message lists no attachments for the strip.
    ChatMessage run = message(u"R"_s, Role::Assistant, {});
    run.displayKind = ChatMessage::AgentRun{ TimelineTest::readRunEditRun() };
    run.attachmentPaths = { u"/p/a.png"_s };
    EXPECT_TRUE(MessageBubbleTraits::of(run, true).imageAttachmentPaths.isEmpty());
}

TEST(MessageBubbleTraits, ToolCallLines)
{
    const QString long200(200, u'x');
    struct Case {
        QString command;
        QString line;
    };
    const Case cases[] = {
        { u"  \n "_s, u"Ran a command"_s },
        { u"open -a Safari"_s, u"Opened Safari"_s },
        { u"open -a \"Visual Studio\""_s, u"Opened Visual Studio"_s },
        { u"open -a"_s, u"Ran open -a"_s },
        { u"git status\n  --short\t-b"_s, u"Ran git status --short -b"_s },
        { long200, u"Ran "_s + QString(117, u'x') + u"..."_s },
        { QString(120, u'y'), u"Ran "_s + QString(120, u'y') },
    };
    for (const Case &c : cases)
        EXPECT_EQ(MessageBubbleTraits::toolCallSummary(c.command), c.line) << c.command.toStdString();
    EXPECT_EQ(MessageBubbleTraits::toolCallSummary(long200).size(), 124);
}

TEST(BubbleRenderSignature, ComparesWhatTheBubbleShows)
{
    ChatMessage a = message(u"M1"_s, Role::Assistant, u"Hello"_s);
    ChatMessage b = a;
    b.timestamp = a.timestamp->addSecs(60);
    EXPECT_EQ(BubbleRenderSignature::of(a, true, true), BubbleRenderSignature::of(b, true, true));
    b.text += u" there"_s;
    EXPECT_NE(BubbleRenderSignature::of(a, true, true), BubbleRenderSignature::of(b, true, true));
    EXPECT_NE(BubbleRenderSignature::of(a, true, true), BubbleRenderSignature::of(a, false, true));

    // A user's own text never redraws its bubble.
    ChatMessage user = userMessage(u"one"_s);
    ChatMessage edited = user;
    edited.text = u"one and two"_s;
    EXPECT_EQ(BubbleRenderSignature::of(user, true, true), BubbleRenderSignature::of(edited, true, true));

    ChatMessage::PermissionRequest request{ u"rm -rf build"_s, std::nullopt, false };
    EXPECT_EQ(BubbleRenderSignature::keyOfDisplayKind(request), u"perm:nil:false:12"_s);
    request.requestID = u"REQ-1"_s;
    request.resolved = true;
    EXPECT_EQ(BubbleRenderSignature::keyOfDisplayKind(request), u"perm:REQ-1:true:12"_s);
    EXPECT_EQ(BubbleRenderSignature::keyOfDisplayKind(ChatMessage::ToolCall{ u"Bash"_s, u"ls"_s }), u"tool:Bash:2"_s);
    ChatMessage::TaskNotificationInfo info{ u"T1"_s, u"completed"_s, u"Agent \"Scout\" completed"_s, u"ok"_s, {}, {},
        {} };
    EXPECT_EQ(
        BubbleRenderSignature::keyOfDisplayKind(ChatMessage::TaskNotification{ info }), u"task:T1:completed:23:2"_s);
    AgentRunRecord run = TimelineTest::readRunEditRun();
    run.planFilePath = u"plan.md"_s;
    EXPECT_EQ(BubbleRenderSignature::keyOfDisplayKind(ChatMessage::AgentRun{ run }),
        u"run:REC-RUN-1:completed:summarizing:true:false:7:97:1:1:12:3:false:false:7"_s);
}

TEST(MessageBubblePresentation, ChangesOnlyWithItsSignature)
{
    MessageBubblePresentation bubble;
    QSignalSpy changed(&bubble, &MessageBubblePresentation::changed);
    QSignalSpy runChanged(&bubble, &MessageBubblePresentation::runChanged);
    ChatMessage m = message(u"R"_s, Role::Assistant, {});
    AgentRunRecord run = TimelineTest::readRunEditRun(AgentRunStatus::Running);
    m.displayKind = ChatMessage::AgentRun{ run };
    bubble.setMessage({ m });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(runChanged.count(), 1);
    EXPECT_EQ(bubble.kind(), MessageBubblePresentation::DisplayKind::AgentRun);
    EXPECT_EQ(bubble.layout(), MessageBubblePresentation::Layout::Chromed);

    // A log entry's text changed in place: the signature holds, but the run view gets the record.
    run.logEntries.last().text = u"Edited parser.c +13 -3"_s;
    m.displayKind = ChatMessage::AgentRun{ run };
    bubble.setMessage({ m });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(runChanged.count(), 2);
    EXPECT_EQ(bubble.run().record->logEntries.last().text, u"Edited parser.c +13 -3"_s);
    bubble.setMessage({ m });
    EXPECT_EQ(runChanged.count(), 2);
}

TEST(MessageBubblePresentation, BadgeAndBubbleByEffortAndMode)
{
    struct Case {
        const char *name;
        std::optional<ClaudeEffort> effort;
        ChatExecutionMode mode;
        QString label;
        MessageBubblePresentation::BubbleStyle style;
        bool badge;
        QString detail;
    };
    using Style = MessageBubblePresentation::BubbleStyle;
    const Case cases[] = {
        { "xhigh", ClaudeEffort::Xhigh, ChatExecutionMode::Standard, u"Opus 4"_s, Style::Blue, true, u"Extra High"_s },
        { "max", ClaudeEffort::Max, ChatExecutionMode::Standard, u"Opus 4"_s, Style::Purple, true, u"Max"_s },
        { "gauntlet", ClaudeEffort::High, ChatExecutionMode::Gauntlet, u" Opus 4 "_s, Style::Gauntlet, true,
            u"Gauntlet"_s },
        { "blank label", std::nullopt, ChatExecutionMode::Standard, u" \n"_s, Style::Glass, false, {} },
    };
    for (const Case &c : cases) {
        ChatMessage m = userMessage(u"Fix it"_s);
        m.reasoningEffort = c.effort;
        m.executionMode = c.mode;
        m.modelLabel = c.label;
        MessageBubblePresentation bubble;
        bubble.setMessage({ m });
        EXPECT_EQ(bubble.bubbleStyle(), c.style) << c.name;
        EXPECT_EQ(bubble.isTinted(), c.style != Style::Glass) << c.name;
        EXPECT_EQ(bubble.showsModelBadge(), c.badge) << c.name;
        EXPECT_EQ(bubble.modelBadgeDetail(), c.detail) << c.name;
        if (c.badge) {
            EXPECT_EQ(bubble.modelBadgeLabel(), u"Opus 4"_s) << c.name;
        }
    }
}

TEST(MessageBubblePresentation, LayoutByDisplayKind)
{
    MessageBubblePresentation bubble;
    ChatMessage m = message(u"P"_s, Role::Assistant, {});
    m.displayKind = ChatMessage::PermissionRequest{ u"make install"_s, u"REQ-1"_s, false };
    bubble.setMessage({ m });
    EXPECT_EQ(bubble.layout(), MessageBubblePresentation::Layout::PendingPermission);
    m.displayKind = ChatMessage::PermissionRequest{ u"make install"_s, std::nullopt, false };
    bubble.setMessage({ m });
    EXPECT_EQ(bubble.layout(), MessageBubblePresentation::Layout::Chromed);
    EXPECT_FALSE(bubble.permissionRequest().isPending());
    m.displayKind = ChatMessage::ToolCall{ u"Bash"_s, u"open -a Safari"_s };
    bubble.setMessage({ m });
    EXPECT_EQ(bubble.layout(), MessageBubblePresentation::Layout::Bare);
    EXPECT_EQ(bubble.markdownText(), u"Opened Safari"_s);

    ChatMessage user = userMessage(u"See these"_s, { u"/p/shot.png"_s, u"/p/notes.txt"_s });
    user.selectedSkills = { { u"S1"_s, u"pdf"_s, u"PDF"_s } };
    bubble.setMessage({ user });
    EXPECT_TRUE(bubble.showsImageStrip());
    EXPECT_TRUE(bubble.showsBubbleUnderImages());
    EXPECT_EQ(bubble.chipNames(), QStringList{ u"notes.txt"_s });
    EXPECT_EQ(bubble.skillNames(), QStringList{ u"PDF"_s });
    bubble.setShowImages(false);
    EXPECT_EQ(bubble.chipNames(), (QStringList{ u"shot.png"_s, u"notes.txt"_s }));
}

} // namespace
