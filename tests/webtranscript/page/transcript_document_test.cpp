#include "page_fixtures.h"
#include "ui/webtranscript/streaming_patch.h"
#include "ui/webtranscript/transcript_document.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PageFixtures;
using TranscriptDocument::Input;

namespace {

Input input(QList<ChatMessage> messages)
{
    Input made;
    made.messages = std::move(messages);
    made.transcriptMaxWidth = 760;
    made.now = started;
    return made;
}

QString body(const QString &html)
{
    return html.section(u"<body>"_s, 1).section(u"<script>"_s, 0, 0);
}

int count(const QString &html, const QString &needle)
{
    return int(html.count(needle));
}

TranscriptDocument::LoadValues loadValues()
{
    TranscriptDocument::LoadValues values;
    values.renderToken = u"TOKEN-1"_s;
    return values;
}

} // namespace

TEST(TranscriptDocument, NoMessagesLeaveOnlyTheScrollSpacer)
{
    const QString html = TranscriptDocument::build(input({})).html;
    EXPECT_TRUE(html.contains(u"data-latest-row-count=\"0\"><div id=\"cv-turn-scroll-spacer\""_s));
    EXPECT_FALSE(body(html).contains(u"cv-streaming-msg"_s));
}

TEST(TranscriptDocument, RowsCarryTheMarkUpThePageReadsAndTheLastOneStreams)
{
    ChatMessage first = user(u"U\"1<"_s, u"Hello"_s);
    first.reasoningEffort = ClaudeEffort::High;
    ChatMessage gauntlet = user(u"U2"_s, u"Go"_s);
    gauntlet.executionMode = ChatExecutionMode::Gauntlet;
    const QString html = body(TranscriptDocument::build(input({ first, assistant(u"A1"_s, u"Hi"_s), gauntlet })).html);
    EXPECT_TRUE(html.contains(
        u"<div data-message-id=\"U&quot;1&lt;\" class=\"row user bubble kind-plain reasoning-blue\" role=\"article\" aria-label=\"You\">"_s))
        << html.toStdString();
    EXPECT_TRUE(html.contains(u"<div data-message-id=\"A1\" class=\"row assistant flat kind-plain \" role=\"article\" "
                              "aria-label=\"Assistant\">"_s));
    EXPECT_TRUE(html.contains(
        u"<div id=\"cv-streaming-msg\" data-message-id=\"U2\" class=\"row user bubble kind-plain gauntlet\" role=\"article\" aria-label=\"You\">"_s))
        << "a conversation ending with a user message streams that row";
    EXPECT_EQ(count(html, u"cv-streaming-msg"_s), 1);
}

TEST(TranscriptDocument, PaddingsAndWidthAreClampedAndTruncated)
{
    Input values = input({ user(u"U"_s, u"Hi"_s) });
    values.topPadding = -4;
    values.bottomPadding = 148.9;
    values.transcriptMaxWidth = 200;
    values.transcriptSideInset = 24.6;
    QString html = TranscriptDocument::build(values).html;
    EXPECT_TRUE(html.contains(u"padding: 0px 0 148px 0;"_s));
    EXPECT_TRUE(html.contains(u"var composerInset = 148;"_s));
    // The column's width is the page's to lay out at whatever width it has: the most it takes, and
    // the room kept clear each side.
    EXPECT_TRUE(html.contains(u"width: min(100%, max(320px, min(320px, 100% - 2 * 24px)));"_s));
    values.transcriptMaxWidth = 900.7;
    values.transcriptSideInset = -3;
    html = TranscriptDocument::build(values).html;
    EXPECT_TRUE(html.contains(u"width: min(100%, max(320px, min(900px, 100% - 2 * 0px)));"_s));
    EXPECT_FALSE(html.contains(QRegularExpression(u"\\{\\{cv:[a-z-]+\\}\\}"_s))) << "every slot is filled or recorded";
}

TEST(TranscriptDocument, SkillIconRadiusFollowsTheScreenScale)
{
    EXPECT_DOUBLE_EQ(TranscriptDocument::skillIconCornerRadius(1), 3.1);
    EXPECT_DOUBLE_EQ(TranscriptDocument::skillIconCornerRadius(2), 3.1);
    EXPECT_DOUBLE_EQ(TranscriptDocument::skillIconCornerRadius(1.5), 0.62 * 8 / 1.5);
    EXPECT_TRUE(TranscriptDocument::build(input({})).html.contains(u"border-radius: 3.1px;"_s));
}

TEST(TranscriptDocument, TheSentMessageCarriesItsSendMarks)
{
    const auto sentRow = [](EntryAnimationMode mode, std::optional<qint64> at, const QString &id) {
        Input values = input({ assistant(u"A"_s, u"Earlier"_s), user(u"U"_s, u"Sent"_s) });
        values.entryAnimationMode = mode;
        values.sendLiftOffMessageID = id;
        values.sendLiftOffStartedAtMilliseconds = at;
        return body(TranscriptDocument::build(values).html);
    };
    const QString latest = sentRow(EntryAnimationMode::LatestOnly, 1234, u"U"_s);
    EXPECT_TRUE(latest.contains(u"data-cv-turn-anchor-message-id=\"U\""_s));
    EXPECT_TRUE(latest.contains(
        u"data-message-id=\"U\" data-cv-send-started-at=\"1234\" class=\"row user bubble kind-plain  cv-send-pending\""_s))
        << latest.toStdString();
    const QString opening = sentRow(EntryAnimationMode::OpeningHistory, 1234, u"U"_s);
    EXPECT_TRUE(opening.contains(u"data-cv-send-started-at=\"1234\""_s));
    EXPECT_FALSE(opening.contains(u"cv-send-pending"_s));
    EXPECT_FALSE(sentRow(EntryAnimationMode::LatestOnly, std::nullopt, u"U"_s).contains(u"data-cv-send-started-at"_s));
    const QString unmatched = sentRow(EntryAnimationMode::LatestOnly, 1234, u"gone"_s);
    EXPECT_TRUE(unmatched.contains(u"data-cv-turn-anchor-message-id=\"gone\""_s));
    EXPECT_FALSE(unmatched.contains(u"data-cv-send-started-at"_s));
}

TEST(TranscriptDocument, AUserRowBeforeARunHasOneWorkedSeparator)
{
    const QString html = body(TranscriptDocument::build(
        input({ user(u"U1"_s, u"Do it"_s), runMessage(u"R"_s, record(u"run1"_s)), user(u"U2"_s, u"Thanks"_s),
            assistant(u"A"_s, u"Welcome"_s), user(u"U3"_s, u"Bye"_s) }))
                                  .html);
    EXPECT_EQ(count(html, u"class=\"worked-separator"_s), 1);
    EXPECT_GT(html.indexOf(u"worked-separator"_s), html.indexOf(u"data-message-id=\"U1\""_s))
        << "under the message the run answers";
    EXPECT_LT(html.indexOf(u"worked-separator"_s), html.indexOf(u"data-message-id=\"R\""_s)) << "above its answer";
}

// The load's values go into the places the builder recorded: text of a message that reads like a
// placeholder stays text, and restored ids cannot end the script element.
TEST(TranscriptDocument, LoadValuesFillOnlyTheirOwnSlots)
{
    const QString trap
        = u"__CV_RESTORED_SCROLL_STATE__ __CV_AUTO_SCROLL_ON_LOAD__ </body> {{cv:auto-scroll-on-load}}"_s;
    const TranscriptDocument::Built built = TranscriptDocument::build(input({ assistant(u"A"_s, trap) }));
    TranscriptDocument::LoadValues values = loadValues();
    values.autoScrollOnLoad = true;
    values.restoredScrollState
        = PersistedWebScrollState{ u"manual"_s, 40, u"</script><script>alert(1)</script>"_s, {}, {}, {} };
    values.seismicMessageID = u"\"><x"_s;
    values.plainEffects = true;
    const QString html = TranscriptDocument::filled(built, values);

    EXPECT_TRUE(html.contains(u"__CV_RESTORED_SCROLL_STATE__ __CV_AUTO_SCROLL_ON_LOAD__"_s));
    EXPECT_TRUE(html.contains(u"var cvShouldAutoScrollOnLoad = true;"_s));
    EXPECT_EQ(count(html, u"</script>"_s), 3) << "bridge, page script and the render-ready script, nothing more";
    EXPECT_TRUE(html.contains(u"\\u003c/script>\\u003cscript>alert(1)\\u003c/script>"_s));
    EXPECT_TRUE(html.startsWith(u"<!doctype html>\n<html data-cv-seismic-message-id=\"&quot;&gt;&lt;x\" "
                                "data-cv-seismic-holding=\"false\" data-cv-seismic-veiled=\"false\" "
                                "data-cv-reduce-motion=\"false\" data-cv-plain-effects=\"true\" lang=\"en\">"_s));
    const qsizetype ready = html.indexOf(u"cvRenderReady.postMessage(\"TOKEN-1\")"_s);
    EXPECT_GT(ready, html.lastIndexOf(u"var cvShouldAutoScrollOnLoad"_s));
    EXPECT_LT(ready, html.lastIndexOf(u"</body>"_s));

    const QString plain = TranscriptDocument::filled(built, loadValues());
    EXPECT_TRUE(plain.contains(u"var cvRestoredScrollState = null;"_s));
    EXPECT_TRUE(plain.contains(u"var cvShouldAutoScrollOnLoad = false;"_s));
    EXPECT_TRUE(plain.contains(u"data-cv-seismic-message-id=\"\""_s));
}

TEST(StreamingPatch, SharedStartStopsAtTheFirstDifferenceAndNeverInsideASurrogatePair)
{
    const QString long1 = QString(5000, u'a') + u"xyz"_s;
    const QString long2 = QString(5000, u'a') + u"xzz"_s;
    const struct {
        QString a, b;
        qsizetype shared;
    } cases[] = {
        { u""_s, u""_s, 0 },
        { u"abc"_s, u"abc"_s, 3 },
        { u"abc"_s, u"abd"_s, 2 },
        { u"ab"_s, u"abc"_s, 2 },
        { u"xbc"_s, u"abc"_s, 0 },
        { long1, long2, 5001 },
        { QString(4096, u'b'), QString(4096, u'b') + u"c"_s, 4096 },
        { u"x\U0001F600"_s, u"x\U0001F601"_s, 1 },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StreamingPatch::sharedStartLength(c.a, c.b), c.shared) << c.a.left(8).toStdString();
        EXPECT_EQ(StreamingPatch::sharedStartLength(c.b, c.a), c.shared) << c.a.left(8).toStdString();
    }
}

TEST(StreamingPatch, TheRowTravelsAsOneStringLiteralWithoutSendMarks)
{
    ChatMessage sent = user(u"U\"</script>"_s, u"Line one\nline \"two\" \\ </script>"_s);
    const QString script = StreamingPatch::wholeRowScript(StreamingPatch::rowHTML(sent, {}), 7);
    ASSERT_TRUE(script.startsWith(StreamingPatch::patchPrefix()));
    ASSERT_TRUE(script.endsWith(u")"_s + StreamingPatch::patchSuffix()));
    // The literal is the argument of the call that keeps the row, up to the call's closing bracket.
    const qsizetype call = script.indexOf(u"})(\""_s, StreamingPatch::patchPrefix().size());
    ASSERT_GE(call, 0);
    const qsizetype start = call + 3;
    const QString literal = script.sliced(start, script.size() - start - 1 - StreamingPatch::patchSuffix().size());
    EXPECT_FALSE(literal.contains(u'\n'));
    EXPECT_FALSE(literal.contains(u"</script>"_s));
    const QString row = QJsonDocument::fromJson((u"["_s + literal + u"]"_s).toUtf8()).array().at(0).toString();
    EXPECT_EQ(row, TranscriptDocument::messageRowHTML(sent, true, std::nullopt, false, {}));
    EXPECT_TRUE(
        row.startsWith(u"<div id=\"cv-streaming-msg\" data-message-id=\"U&quot;&lt;/script&gt;\" class=\"row user"_s));
    EXPECT_FALSE(row.contains(u"cv-send"_s));
}
