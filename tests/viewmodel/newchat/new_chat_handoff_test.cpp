#include "new_chat.h"
#include "test_window.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/newchat/new_chat_handoff.h"
#include "viewmodel/sound/sound_requests.h"
#include "viewmodel/sound/sound_view_model.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A window composing a new chat whose pane shows the stage, with the sound cues recorded.
struct HandoffWindow {
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    std::optional<NewChatHandoff> handoffPart;
    QStringList cues;

    explicit HandoffWindow(bool reduceMotion = false)
    {
        QObject::connect(
            &vm.soundCues(), &SoundRequests::cueRequested, [this](const QString &cue, double) { cues.append(cue); });
        QObject::connect(&vm.soundCues(), &SoundRequests::seismicChargeRequested,
            [this](const QString &intensity) { cues.append(u"seismic:"_s + intensity); });
        startNewChat(vm);
        handoffPart.emplace(NewChatHandoff::Sources{ vm.clock(), *vm.conversation(), *vm.composer(), *vm.sound() });
        handoff().setReduceMotion(reduceMotion);
        handoff().setShowsNewChatEmptyState(true);
    }

    NewChatHandoff &handoff() { return *handoffPart; }

    // The first send: the lift-off, then the optimistic user message in the list.
    void send()
    {
        vm.conversationFeature().setSendLiftOff(ComposerSendLiftOff{ u"M1"_s, ports.clock->now() });
        ChatMessage user;
        user.id = u"M1"_s;
        user.role = ChatMessage::Role::User;
        user.text = u"hello"_s;
        vm.messagesFeature().show({ user });
        handoff().setShowsNewChatEmptyState(false);
    }
    void answer()
    {
        ChatMessage reply;
        reply.id = u"A1"_s;
        reply.role = ChatMessage::Role::Assistant;
        reply.text = u"Hi"_s;
        vm.messagesFeature().append(reply);
    }
};

} // namespace

// The timeline of a first send: the charge, the transcript pushed out until the impact at 1.44 s,
// settled by 2.64 s, and the bridge kept at least until 2.68 s.
TEST(NewChatHandoff, TheFirstSendRunsTheTimelineAndTheBridgeWaitsForTheAnswer)
{
    HandoffWindow w;
    const QString draft = w.vm.conversation()->currentConversationRenderID();
    ASSERT_TRUE(draft.startsWith(u"draft:"_s));
    EXPECT_EQ(w.handoff().presentedNewChatConversationID(), draft);
    EXPECT_EQ(w.handoff().firstMessageEjectionProgress(), 1.0) << "the transcript waits pushed out";
    EXPECT_FALSE(w.handoff().isTranscriptSurfacePrepared());
    w.ports.clock->advance(350ms);
    EXPECT_TRUE(w.handoff().isTranscriptSurfacePrepared());

    w.send();
    EXPECT_TRUE(w.handoff().hasStartedNewChatHandoff());
    EXPECT_TRUE(w.handoff().isNewChatBridgeVisible());
    EXPECT_EQ(w.handoff().firstMessageEjectionID(), u"M1"_s);
    EXPECT_EQ(w.cues, QStringList{ u"seismic:classic"_s });
    // The agent answers at 1 s.
    w.ports.clock->advance(1000ms);
    w.answer();
    w.ports.clock->advance(439ms);
    EXPECT_EQ(w.handoff().firstMessageEjectionProgress(), 1.0);
    w.ports.clock->advance(1ms);
    EXPECT_EQ(w.handoff().firstMessageEjectionProgress(), 0.0) << "the impact";
    EXPECT_TRUE(w.handoff().isFirstMessageEjectionExclusive());
    w.ports.clock->advance(1200ms);
    EXPECT_FALSE(w.handoff().isFirstMessageEjectionExclusive());

    // The early answer still leaves the bridge up until 2.68 s.
    w.ports.clock->advance(30ms);
    EXPECT_TRUE(w.handoff().isNewChatBridgeVisible());
    w.ports.clock->advance(50ms);
    EXPECT_FALSE(w.handoff().isNewChatBridgeVisible());
    EXPECT_TRUE(w.handoff().hasStartedNewChatHandoff());

    // A second send in the same chat starts nothing.
    w.vm.conversationFeature().setSendLiftOff(ComposerSendLiftOff{ u"A1"_s, w.ports.clock->now() });
    EXPECT_EQ(w.cues.size(), 1);
}

// Under reduced motion: the plain send cue, no ejection, and the bridge may go after 0.14 s once the
// run has ended without an answer. A lift-off older than 2 s, or a new chat no longer presented,
// starts no hand-off.
TEST(NewChatHandoff, ReducedMotionAndStaleSends)
{
    {
        HandoffWindow w(true);
        EXPECT_EQ(w.handoff().firstMessageEjectionProgress(), 0.0);
        w.send();
        EXPECT_EQ(w.cues, QStringList{ u"messageSend"_s });
        EXPECT_FALSE(w.handoff().isFirstMessageEjectionExclusive());
        EXPECT_TRUE(w.handoff().isNewChatBridgeVisible());
        w.ports.clock->advance(100ms);
        EXPECT_TRUE(w.handoff().isNewChatBridgeVisible());
        w.ports.clock->advance(50ms);
        EXPECT_FALSE(w.handoff().isNewChatBridgeVisible());
    }
    {
        HandoffWindow w;
        w.vm.conversationFeature().setSendLiftOff(ComposerSendLiftOff{ u"M1"_s, w.ports.clock->now() });
        w.ports.clock->advance(2s);
        ChatMessage user;
        user.id = u"M1"_s;
        w.vm.messagesFeature().show({ user });
        EXPECT_FALSE(w.handoff().hasStartedNewChatHandoff());
        EXPECT_FALSE(w.handoff().isNewChatBridgeVisible());
        EXPECT_TRUE(w.cues.isEmpty());
    }
}

namespace {

// The test answers the hand-off's capture requests in place of the transcript: it records each
// request and answers the last one.
struct ScriptedCapturer {
    explicit ScriptedCapturer(NewChatHandoff &handoff)
        : handoff(handoff)
    {
        QObject::connect(&handoff, &NewChatHandoff::firstMessageCaptureRequested, &context,
            [this](int request, const QString &messageID, int maximumParticleCount) {
                requests.append(messageID);
                budget = maximumParticleCount;
                pending = request;
            });
    }
    void answer(NewChatCoalescencePointer result)
    {
        handoff.answerFirstMessageCapture(*std::exchange(pending, {}), std::move(result));
    }

    NewChatHandoff &handoff;
    QObject context;
    QStringList requests;
    int budget = 0;
    std::optional<int> pending;
};

NewChatCoalescencePointer caughtBubble()
{
    auto caught = std::make_shared<NewChatCoalescence>();
    caught->messageID = u"M1"_s;
    caught->particles.resize(12);
    return caught;
}

} // namespace

// Caught at 1.2 s: the particles start at the impact, the veil lifts at 2.44 s, the front leaves at
// 2.64 s and the particles at 2.74 s; the bridge waits for them.
TEST(NewChatHandoff, CaughtBubblePlaysItsParticlesFromTheImpact)
{
    HandoffWindow w;
    ScriptedCapturer capturer(w.handoff());
    w.send();
    w.answer();
    w.ports.clock->advance(1019ms);
    EXPECT_TRUE(capturer.requests.isEmpty()) << "attempts start 0.42 s before the impact";
    w.ports.clock->advance(1ms);
    ASSERT_EQ(capturer.requests, QStringList{ u"M1"_s });
    EXPECT_EQ(capturer.budget, 540);
    w.ports.clock->advance(180ms);
    capturer.answer(caughtBubble());
    EXPECT_TRUE(w.handoff().isFirstMessageVeiled());
    ASSERT_TRUE(w.handoff().firstMessageCoalescence());
    EXPECT_FALSE(w.handoff().firstMessageCoalescence()->startedAt);

    w.ports.clock->advance(240ms); // the impact
    ASSERT_TRUE(w.handoff().firstMessageCoalescence());
    EXPECT_EQ(w.handoff().firstMessageCoalescence()->startedAt, w.ports.clock->now());
    w.ports.clock->advance(999ms);
    EXPECT_TRUE(w.handoff().isFirstMessageVeiled());
    w.ports.clock->advance(1ms);
    EXPECT_FALSE(w.handoff().isFirstMessageVeiled());
    EXPECT_TRUE(w.handoff().isFirstMessageEjectionExclusive());
    w.ports.clock->advance(200ms);
    EXPECT_FALSE(w.handoff().isFirstMessageEjectionExclusive());
    EXPECT_TRUE(w.handoff().firstMessageCoalescence());
    w.ports.clock->advance(100ms);
    EXPECT_FALSE(w.handoff().firstMessageCoalescence());
    EXPECT_FALSE(w.handoff().isNewChatBridgeVisible()) << "past 2.68 s with the answer shown";
}

// A capture that keeps failing is tried every 0.06 s until 0.12 s before the impact and never veils;
// one that answers within 0.05 s of the impact, or for another request, is dropped.
TEST(NewChatHandoff, FailedOrLateCapturesPlayNoParticles)
{
    {
        HandoffWindow w;
        ScriptedCapturer capturer(w.handoff());
        w.send();
        w.ports.clock->advance(1020ms);
        for (int attempt = 0; attempt < 10 && capturer.pending; ++attempt) {
            capturer.answer(nullptr);
            w.ports.clock->advance(60ms);
        }
        // 1.02, 1.08, 1.14, 1.20, 1.26; at 1.32 only 0.12 s is left.
        EXPECT_EQ(capturer.requests.size(), 5);
        EXPECT_FALSE(w.handoff().isFirstMessageVeiled());
        w.ports.clock->advance(1400ms);
        EXPECT_FALSE(w.handoff().isFirstMessageEjectionExclusive());
        EXPECT_FALSE(w.handoff().firstMessageCoalescence());
    }
    {
        HandoffWindow w;
        ScriptedCapturer capturer(w.handoff());
        w.send();
        w.ports.clock->advance(1020ms);
        w.ports.clock->advance(380ms); // 0.04 s before the impact
        capturer.answer(caughtBubble());
        EXPECT_FALSE(w.handoff().isFirstMessageVeiled());
        EXPECT_FALSE(w.handoff().firstMessageCoalescence());
    }
    {
        // An answer that names another request counts for nothing, nor does a second answer.
        HandoffWindow w;
        ScriptedCapturer capturer(w.handoff());
        w.send();
        w.ports.clock->advance(1020ms);
        ASSERT_TRUE(capturer.pending);
        w.handoff().answerFirstMessageCapture(*capturer.pending + 1, caughtBubble());
        EXPECT_FALSE(w.handoff().isFirstMessageVeiled());
        const int request = *capturer.pending;
        capturer.answer(nullptr);
        w.handoff().answerFirstMessageCapture(request, caughtBubble());
        EXPECT_FALSE(w.handoff().isFirstMessageVeiled());
        w.ports.clock->advance(60ms);
        ASSERT_EQ(capturer.requests.size(), 2) << "the failed answer is tried again";
        capturer.answer(caughtBubble());
        EXPECT_TRUE(w.handoff().isFirstMessageVeiled());
    }
}
