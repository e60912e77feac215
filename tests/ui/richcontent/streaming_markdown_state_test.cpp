#include "rich_content_test_support.h"
#include "ui/richcontent/streaming_markdown_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A streaming text on screen, its time virtual.
class Streaming : public testing::Test
{
protected:
    Streaming()
    {
        state.setStreaming(true);
        state.setActive(true);
    }

    RichContentVirtualTime time;
    StreamingChatMarkdownState state;
};

} // namespace

TEST_F(Streaming, SmallDeltasTenMillisecondsApartCommitAboutEveryHundred)
{
    QString text = u"Start"_s;
    state.setMarkdown(text);
    QList<std::chrono::milliseconds> commits;
    QString lastShown = state.displayedMarkdown();
    const auto start = time.clock.monotonicNow();
    for (int i = 0; i < 50; ++i) {
        time.clock.advance(10ms);
        text += u"ab"_s;
        state.setMarkdown(text);
        if (state.displayedMarkdown() != lastShown) {
            commits.append(time.clock.monotonicNow() - start);
            lastShown = state.displayedMarkdown();
        }
    }
    ASSERT_GE(commits.size(), 4);
    for (qsizetype i = 1; i < commits.size(); ++i)
        EXPECT_EQ(commits[i] - commits[i - 1], 100ms);
    EXPECT_TRUE(state.hasPendingCommit());
    time.clock.advance(100ms);
    EXPECT_EQ(state.displayedMarkdown(), text) << "the last text shows within 100 ms of its arrival";
}

TEST_F(Streaming, BoundariesAndLargeJumpsShowAtOnce)
{
    state.setMarkdown(u"First"_s);
    struct Step {
        QString added;
        bool atOnce;
    };
    const Step steps[] = {
        { u" word"_s, false },
        { u". "_s, true },
        { u"line\n"_s, true },
        { u"```"_s, true },
        { u"?"_s, false },
        { u" "_s, true },
        { QString(95, u'x'), false },
        { QString(96, u'y'), true },
    };
    QString text = state.displayedMarkdown();
    for (const Step &step : steps) {
        time.clock.advance(5ms);
        text += step.added;
        state.setMarkdown(text);
        EXPECT_EQ(state.displayedMarkdown() == text, step.atOnce) << step.added.toStdString();
    }
}

TEST_F(Streaming, ShrunkTextCommitsAtOnceAndTheRevealSnapsDown)
{
    state.setMarkdown(u"A long first answer"_s);
    state.setContentHeight(200);
    EXPECT_TRUE(state.isRevealEffectActive());
    EXPECT_TRUE(state.revealAnimated());
    EXPECT_EQ(state.revealedHeight(), 216);
    EXPECT_DOUBLE_EQ(state.revealResponse(), StreamingChatMarkdownState::revealSpringResponse(216));
    time.clock.advance(5ms);
    state.setMarkdown(u"Short"_s);
    EXPECT_EQ(state.displayedMarkdown(), u"Short"_s);
    state.setContentHeight(40);
    EXPECT_EQ(state.revealedHeight(), 56);
    EXPECT_FALSE(state.revealAnimated());
}

TEST_F(Streaming, EndCommitsTheFinalTextAndRemovesTheMaskAfterTheGlide)
{
    state.setMarkdown(u"Partial"_s);
    state.setContentHeight(300);
    time.clock.advance(20ms);
    state.setMarkdown(u"Partial and final"_s);
    EXPECT_EQ(state.displayedMarkdown(), u"Partial"_s);
    state.setStreaming(false);
    EXPECT_EQ(state.displayedMarkdown(), u"Partial and final"_s);
    EXPECT_EQ(state.revealedHeight(), 300 + 36 + 16);
    EXPECT_DOUBLE_EQ(state.revealResponse(), StreamingChatMarkdownState::revealSpringResponse(300));
    const auto delay = StreamingChatMarkdownState::revealTeardownDelay(300);
    EXPECT_EQ(delay, 940ms) << "0.42 + 0.055 * 4 + 0.3 s";
    time.clock.advance(delay - 1ms);
    EXPECT_TRUE(state.isRevealEffectActive());
    time.clock.advance(1ms);
    EXPECT_FALSE(state.isRevealEffectActive());
}

TEST_F(Streaming, ReducedMotionNeverMasks)
{
    state.setMarkdown(u"Text"_s);
    state.setContentHeight(100);
    ASSERT_TRUE(state.isRevealEffectActive());
    state.setReduceMotion(true);
    EXPECT_FALSE(state.isRevealEffectActive());
    EXPECT_EQ(state.revealedHeight(), 152);
    state.setContentHeight(180);
    EXPECT_FALSE(state.isRevealEffectActive());
    EXPECT_FALSE(state.revealAnimated());
}

TEST_F(Streaming, LeavingTheScreenDropsThePendingTextAndReturningCommitsTheCurrentOne)
{
    state.setMarkdown(u"One"_s);
    time.clock.advance(10ms);
    state.setMarkdown(u"One two"_s);
    ASSERT_TRUE(state.hasPendingCommit());
    state.setActive(false);
    time.clock.advance(200ms);
    EXPECT_EQ(state.displayedMarkdown(), u"One"_s);
    state.setMarkdown(u"One two three"_s);
    state.setActive(true);
    EXPECT_EQ(state.displayedMarkdown(), u"One two three"_s);
}

TEST(StreamingFinished, TextBuiltFinishedNeverShowsTheMask)
{
    RichContentVirtualTime time;
    StreamingChatMarkdownState state;
    state.setMarkdown(u"Done"_s);
    state.setActive(true);
    EXPECT_EQ(state.shownMarkdown(), u"Done"_s);
    state.setContentHeight(120);
    EXPECT_FALSE(state.isRevealEffectActive());
    EXPECT_EQ(state.revealedHeight(), 136);
    EXPECT_FALSE(state.revealAnimated());
}

TEST(RevealSpring, ResponseGrowsWithTheDistanceUpToItsCap)
{
    const struct {
        double distance;
        double response;
    } cases[] = { { -5, 0.42 }, { 0, 0.42 }, { 72, 0.42 }, { 73, 0.475 }, { 144, 0.475 }, { 2592, 2.345 },
        { 2593, 2.4 }, { 100000, 2.4 } };
    for (const auto &c : cases)
        EXPECT_NEAR(StreamingChatMarkdownState::revealSpringResponse(c.distance), c.response, 1e-9) << c.distance;
    EXPECT_EQ(StreamingChatMarkdownState::revealTeardownDelay(10), 720ms);
    EXPECT_EQ(StreamingChatMarkdownState::revealTeardownDelay(1e6), 2700ms);
}
