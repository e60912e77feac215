#include "platform/user_defaults.h"
#include "viewmodel/conversation/conversation_pane_state.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<ConversationPaneState> paneState(VirtualClock &clock)
{
    auto state = std::make_unique<ConversationPaneState>();
    state->setClock(&clock);
    state->classBegin();
    state->componentComplete();
    return state;
}

double memo()
{
    return UserDefaults::value(u"composerInsetHeightMemo"_s).value_or(QVariant()).toDouble();
}

} // namespace

TEST(ConversationPaneState, ShowsTheStageOnlyForAnEmptyNewChat)
{
    VirtualClock clock;
    auto state = paneState(clock);
    EXPECT_FALSE(state->showsNewChatEmptyState());
    state->setComposingNewThread(true);
    EXPECT_TRUE(state->showsNewChatEmptyState());
    EXPECT_FALSE(state->showsScrollToLatestButton());
    state->setHasActiveRunInCurrentContext(true);
    EXPECT_FALSE(state->showsNewChatEmptyState());
    state->setHasActiveRunInCurrentContext(false);
    state->setMessageCount(1);
    EXPECT_FALSE(state->showsNewChatEmptyState()) << "hidden after the first send";

    state->setLatestMessageVisible(false);
    EXPECT_TRUE(state->showsScrollToLatestButton());
    state->requestScrollToLatest();
    EXPECT_EQ(state->scrollToLatestRequestID(), 1);
}

TEST(ConversationPaneState, ShowsTheLoaderAfter120MillisecondsForAtLeastHalfASecond)
{
    VirtualClock clock;
    auto state = paneState(clock);

    // A short load: no loader.
    state->setSelectedThreadLoading(true);
    clock.advance(100ms);
    state->setSelectedThreadLoading(false);
    clock.advance(1s);
    EXPECT_FALSE(state->isCenterThreadLoaderVisible());

    // A load that ends 0.1 s after the loader appeared: it stays until 0.5 s after appearing.
    state->setSelectedThreadLoading(true);
    clock.advance(119ms);
    EXPECT_FALSE(state->isCenterThreadLoaderVisible());
    clock.advance(1ms);
    EXPECT_TRUE(state->isCenterThreadLoaderVisible());
    EXPECT_TRUE(state->isContentHiddenByThreadLoader()) << "over an empty transcript";
    clock.advance(100ms);
    state->setSelectedThreadLoading(false);
    clock.advance(399ms);
    EXPECT_TRUE(state->isCenterThreadLoaderVisible());
    // A new load during the wait keeps it up until that load ends.
    state->setSelectedThreadLoading(true);
    clock.advance(2s);
    EXPECT_TRUE(state->isCenterThreadLoaderVisible());
    state->setSelectedThreadLoading(false);
    EXPECT_FALSE(state->isCenterThreadLoaderVisible()) << "shown long enough: hidden at once";
}

TEST(ConversationPaneState, RemembersTheHeightOfABareComposer)
{
    struct Case {
        QVariant stored;
        double initial;
    };
    for (const Case &c : { Case{ QVariant(), 148 }, Case{ 500.0, 148 }, Case{ 60.0, 148 }, Case{ 200.0, 200 } }) {
        if (c.stored.isValid())
            UserDefaults::setValue(u"composerInsetHeightMemo"_s, c.stored);
        else
            UserDefaults::remove(u"composerInsetHeightMemo"_s);
        VirtualClock clock;
        EXPECT_EQ(paneState(clock)->composerInsetHeight(), c.initial) << c.stored.toString().toStdString();
    }

    VirtualClock clock;
    auto state = paneState(clock);
    state->handleComposerAreaHeightChange(180, false);
    EXPECT_EQ(state->composerInsetHeight(), 180);
    EXPECT_EQ(memo(), 200) << "not bare: not remembered";
    state->handleComposerAreaHeightChange(160, true);
    EXPECT_EQ(memo(), 160);
    state->handleComposerAreaHeightChange(160.8, true);
    EXPECT_EQ(state->composerInsetHeight(), 160);
    EXPECT_EQ(memo(), 160);
}
