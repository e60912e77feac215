// The coordinator's render decisions without a page: a render "loads" by publishing its document,
// and the test answers for the page with the render-ready message of that load.

#include "page_fixtures.h"
#include "ui/webtranscript/document_cache.h"
#include "ui/webtranscript/page_url_schemes.h"
#include "ui/webtranscript/web_transcript_coordinator.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using PageFixtures::message;
using State = WebTranscriptCoordinator::State;

namespace {

class CoordinatorDecisions : public testing::Test
{
protected:
    CoordinatorDecisions()
    {
        DocumentCache::shared().clear();
        m_coordinator.setClock(m_clock);
        m_content.conversationID = u"T"_s;
        m_content.renderCacheIdentity = u"T"_s;
        m_content.messages = { message(u"U1"_s, ChatMessage::Role::User, u"Hello"_s),
            message(u"A1"_s, ChatMessage::Role::Assistant, u"Hi"_s) };
    }

    const State &state() const { return m_coordinator.state(); }

    void update()
    {
        m_coordinator.setContent(m_content);
        m_coordinator.updateNow();
    }

    // Waits for the document of the render in flight and reports it ready, as the page would.
    void acceptRender()
    {
        ASSERT_TRUE(waitUntil([&] { return state().pendingRender.has_value(); }));
        m_coordinator.receivePageMessage(u"cvRenderReady", state().pendingRender->token);
        ASSERT_TRUE(state().hasLoadedPage);
    }

    void scrollReport(const char *mode, double scrollTop)
    {
        m_coordinator.receivePageMessage(u"cvScrollState",
            QJsonObject{ { u"isPinnedToBottom"_s, false }, { u"mode"_s, QString::fromLatin1(mode) },
                { u"scrollTop"_s, scrollTop } });
    }

    VirtualClock m_clock;
    WebTranscriptCoordinator m_coordinator;
    WebTranscriptContent m_content;
};

} // namespace

TEST_F(CoordinatorDecisions, TheFirstRenderOpensTheHistoryAtTheBottom)
{
    update();
    ASSERT_TRUE(state().lastRenderKey);
    EXPECT_EQ(state().lastRenderKey->entryAnimationMode, EntryAnimationMode::OpeningHistory);
    EXPECT_TRUE(state().isRenderInFlight);
    acceptRender();
    EXPECT_FALSE(state().isRenderInFlight);
    EXPECT_TRUE(state().hasCompletedInitialConversationRender);
    EXPECT_EQ(state().lastScrollToken, 0);
}

TEST_F(CoordinatorDecisions, GrowthPatchesOnAReadyPageAndAfterTheRenderInFlight)
{
    update();
    acceptRender();
    const int generation = state().operationGeneration;
    update();
    EXPECT_EQ(state().operationGeneration, generation) << "an equal key changes nothing";

    m_content.messages.last().text += u" there"_s;
    update();
    EXPECT_EQ(state().operationGeneration, generation + 1);
    EXPECT_FALSE(state().isRenderInFlight) << "a patch, not a render";

    m_content.messages.append(message(u"U2"_s, ChatMessage::Role::User, u"More"_s));
    update();
    EXPECT_TRUE(state().isRenderInFlight) << "a new message is a full render";
    // Growth during a render does not start it over, or a page slower than the stream would never
    // show the answer: the render goes on, and a patch brings the row up to date once it is ready.
    m_content.messages.last().text += u"!"_s;
    update();
    EXPECT_EQ(state().operationGeneration, generation + 2) << "the render in flight goes on";
    acceptRender();
    EXPECT_EQ(state().operationGeneration, generation + 3) << "a patch once the page is ready";
    EXPECT_EQ(state().lastRenderKey->lastMessageTextLength, 5);
    EXPECT_FALSE(state().isRenderInFlight);
}

// An opening thread's load brings its messages in steps: each render in flight is drawn before the
// next starts, until the page shows the thread; from then on a newer render starts at once.
TEST_F(CoordinatorDecisions, UntilTheThreadIsDrawnARenderInFlightIsDrawnBeforeANewerOne)
{
    update();
    const RenderKey first = *state().lastRenderKey;
    m_content.messages.append(message(u"U2"_s, ChatMessage::Role::User, u"More"_s));
    update();
    EXPECT_EQ(*state().lastRenderKey, first) << "the render in flight goes on";
    acceptRender();
    ASSERT_TRUE(waitUntil([&] { return state().lastRenderKey->messagesCount == 3; }))
        << "the newer render starts once the first is drawn";
    EXPECT_TRUE(state().isRenderInFlight);
    acceptRender();

    m_content.messages.append(message(u"A2"_s, ChatMessage::Role::Assistant, u"Sure"_s));
    update();
    m_content.messages.append(message(u"U3"_s, ChatMessage::Role::User, u"Again"_s));
    update();
    EXPECT_EQ(state().lastRenderKey->messagesCount, 5) << "a shown thread's newer render overtakes";
    acceptRender();
    EXPECT_FALSE(state().isRenderInFlight);

    // Another thread is a new opening: its first render is drawn first too.
    m_content.conversationID = u"T2"_s;
    m_content.renderCacheIdentity = u"T2"_s;
    update();
    m_content.messages.removeLast();
    update();
    EXPECT_EQ(state().lastRenderKey->messagesCount, 5);
}

// A long thread's first render holds only its latest messages, as many as fill the first screen
// and one more; the render of all of them follows once that is drawn, with what came meanwhile.
TEST_F(CoordinatorDecisions, ALongThreadIsFirstDrawnAsItsLatestScreen)
{
    m_content.messages.clear();
    for (int index = 0; index < 60; ++index)
        m_content.messages.append(message(u"M%1"_s.arg(index),
            index % 2 ? ChatMessage::Role::Assistant : ChatMessage::Role::User, QString(600, u'w')));
    update();
    const int first = state().lastRenderKey->messagesCount;
    EXPECT_GT(first, 3);
    EXPECT_LT(first, 30);
    EXPECT_EQ(state().lastRenderKey->lastMessageID, u"M59"_s);
    EXPECT_EQ(state().lastRenderKey->entryAnimationMode, EntryAnimationMode::OpeningHistory);

    m_content.messages.append(message(u"M60"_s, ChatMessage::Role::User, u"More"_s));
    update();
    acceptRender();
    ASSERT_TRUE(waitUntil([&] { return state().lastRenderKey->messagesCount == 61; }))
        << "every message once the first screen is drawn";
    EXPECT_EQ(state().lastRenderKey->lastMessageID, u"M60"_s);
    acceptRender();
    EXPECT_FALSE(state().isRenderInFlight);

    // Another thread opens at its latest screen again; a short one is drawn whole at once.
    m_content.conversationID = u"T2"_s;
    m_content.renderCacheIdentity = u"T2"_s;
    update();
    EXPECT_LT(state().lastRenderKey->messagesCount, 30);
    EXPECT_EQ(state().lastRenderKey->lastMessageID, u"M60"_s);
    m_content.messages = m_content.messages.last(3);
    m_content.conversationID = u"T3"_s;
    m_content.renderCacheIdentity = u"T3"_s;
    update();
    EXPECT_EQ(state().lastRenderKey->messagesCount, 3);
}

TEST_F(CoordinatorDecisions, AKeyOnlyChangeDuringARenderKeepsTheRendersKey)
{
    update();
    const RenderKey rendering = *state().lastRenderKey;
    m_content.renderCacheIdentity = u"other"_s;
    update();
    EXPECT_EQ(*state().lastRenderKey, rendering);
    acceptRender();
    update();
    EXPECT_EQ(state().lastRenderKey->renderCacheIdentity, u"other"_s) << "taken once no render is in flight";
    EXPECT_FALSE(state().isRenderInFlight);
}

TEST_F(CoordinatorDecisions, OpeningHistoryLastsUntilItsGraceEnds)
{
    update();
    acceptRender();
    m_content.messages.append(message(u"U2"_s, ChatMessage::Role::User, u"More"_s));
    m_clock.advance(std::chrono::milliseconds(400));
    update();
    EXPECT_EQ(state().lastRenderKey->entryAnimationMode, EntryAnimationMode::OpeningHistory);
    acceptRender();
    m_clock.advance(std::chrono::milliseconds(430));
    m_content.messages.append(message(u"A2"_s, ChatMessage::Role::Assistant, u"Sure"_s));
    update();
    EXPECT_EQ(state().lastRenderKey->entryAnimationMode, EntryAnimationMode::LatestOnly);
    EXPECT_EQ(state().lastRenderKey->latestAnimatedRowCount, 1);
}

TEST_F(CoordinatorDecisions, ASendEndsTheOpeningAndStagesItsMessage)
{
    update();
    acceptRender();
    m_content.messages.append(message(u"U2"_s, ChatMessage::Role::User, u"Sent"_s));
    m_content.composerSendLiftOff = ComposerSendLiftOff{ u"U2"_s, m_clock.now() };
    update();
    EXPECT_EQ(state().lastRenderKey->entryAnimationMode, EntryAnimationMode::LatestOnly);
    EXPECT_EQ(state().lastRenderKey->sendLiftOffMessageID, u"U2"_s);
    EXPECT_FALSE(state().openingAnimationConversationID);
}

TEST_F(CoordinatorDecisions, APresentationDuringARenderWaitsForItsReady)
{
    m_coordinator.setProperty("hasPresentationRelease", true);
    m_coordinator.setProperty("presentationReleaseToken", 1);
    m_coordinator.setProperty("presentationReleaseIsPresenting", true);
    update();
    EXPECT_EQ(state().deferredPresentationEntrance, true);
    EXPECT_EQ(state().lastPresentationEntranceToken, 1);
}

TEST_F(CoordinatorDecisions, ScrollReportsKeepTheReadingPositionAndAskForOlderMessages)
{
    QSignalSpy older(&m_coordinator, &WebTranscriptCoordinator::loadOlderMessagesRequested);
    QSignalSpy pinned(&m_coordinator, &WebTranscriptCoordinator::pinnedToBottomChanged);
    m_coordinator.setProperty("canLoadOlderMessages", true);
    update();
    scrollReport("manual", 100);
    EXPECT_EQ(older.count(), 0) << "not while a render is in flight";
    acceptRender();
    scrollReport("manual", 800);
    scrollReport("manual", 800.5);
    EXPECT_EQ(older.count(), 1);
    EXPECT_EQ(pinned.count(), 1) << "the same pinned value is reported once";
    ASSERT_TRUE(state().persistedWebScrollState);
    EXPECT_EQ(state().persistedWebScrollState->scrollTop, 800.5);
    scrollReport("bottom-follow", 0);
    EXPECT_FALSE(state().persistedWebScrollState);

    m_content.conversationID = u"T2"_s;
    scrollReport("manual", 50);
    update();
    EXPECT_FALSE(state().persistedWebScrollState) << "a switch forgets the reading position";
    EXPECT_TRUE(state().isPinnedToBottom);
}

TEST_F(CoordinatorDecisions, ARepeatedStateLoadsTheCachedDocumentWithANewToken)
{
    update();
    acceptRender();
    const QString firstToken = PageUrlSchemes::documentToken(m_coordinator.documentUrl());
    const WebTranscriptContent first = m_content;
    m_content.conversationID = u"T2"_s;
    update();
    acceptRender();
    m_content = first;
    update();
    ASSERT_TRUE(state().pendingRender) << "served from the cache at once, without a build";
    EXPECT_NE(state().pendingRender->token, firstToken);
    EXPECT_FALSE(state().hasCompletedInitialConversationRender) << "set only by the accepted ready";
    acceptRender();
    EXPECT_TRUE(state().hasCompletedInitialConversationRender);
}

// A conversation that moves on (a turn's messages, a run that ends) lets go of the documents of its
// earlier states, which each hold the whole thread as it was and are never asked for again; a
// document that differs only in how it is drawn stays, and so do other conversations' documents.
TEST_F(CoordinatorDecisions, AConversationThatMovesOnLetsGoOfItsEarlierDocuments)
{
    const auto cachedKeys = [] {
        int count = 0;
        DocumentCache::shared().removeIf([&](const HTMLCacheKey &) {
            ++count;
            return false;
        });
        return count;
    };
    const WebTranscriptContent thread = m_content;
    m_content.conversationID = m_content.renderCacheIdentity = u"other"_s;
    m_content.messages = { message(u"O1"_s, ChatMessage::Role::User, u"Elsewhere"_s) };
    update();
    acceptRender();
    m_content = thread;
    update();
    acceptRender();
    ASSERT_EQ(cachedKeys(), 2);

    for (int turn = 2; turn <= 4; ++turn) {
        m_content.messages.append(message(u"U%1"_s.arg(turn), ChatMessage::Role::User, u"Again"_s));
        m_content.messages.append(message(u"A%1"_s.arg(turn), ChatMessage::Role::Assistant, u"Once more"_s));
        update();
        acceptRender();
    }
    EXPECT_EQ(cachedKeys(), 2) << "the other conversation's and this one's latest";
    const RenderKey latest = *state().lastRenderKey;
    EXPECT_TRUE(DocumentCache::shared().contains(HTMLCacheKey(latest)));

    m_content.messages.last().text += u", and more"_s;
    m_coordinator.setProperty("bottomPadding", 140);
    update();
    acceptRender();
    EXPECT_FALSE(DocumentCache::shared().contains(HTMLCacheKey(latest))) << "its last message moved on";
    const RenderKey padded = *state().lastRenderKey;
    m_coordinator.setProperty("bottomPadding", 60);
    update();
    acceptRender();
    EXPECT_TRUE(DocumentCache::shared().contains(HTMLCacheKey(padded))) << "only drawn otherwise";
    EXPECT_EQ(cachedKeys(), 3);
}
