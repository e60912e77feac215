#include "test_window.h"
#include "ui/conversation/new_chat_handoff.h"
#include "ui/effects/motion_preferences.h"
#include "viewmodel/sound/sound_cues.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A window composing a new chat whose pane shows the stage, with the sound cues recorded.
struct HandoffWindow {
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    NewChatHandoff handoff;
    QStringList cues;

    explicit HandoffWindow(bool reduceMotion = false)
    {
        MotionPreferences::instance().setReduceMotion(reduceMotion);
        QObject::connect(
            &vm.soundCues(), &SoundCues::cueRequested, [this](const QString &cue, double) { cues.append(cue); });
        QObject::connect(&vm.soundCues(), &SoundCues::seismicChargeRequested,
            [this](const QString &intensity) { cues.append(u"seismic:"_s + intensity); });
        WritableState(vm).conversation.activeComposingContextID.set(QUuid::createUuid());
        WritableState(vm).conversation.isComposingNewThread.set(true);
        handoff.setViewModel(&vm);
        handoff.setShowsNewChatEmptyState(true);
    }
    ~HandoffWindow() { MotionPreferences::instance().setReduceMotion(false); }

    // The first send: the lift-off, then the optimistic user message in the list.
    void send()
    {
        WritableState(vm).conversation.composerSendLiftOff.set(ComposerSendLiftOff{ u"M1"_s, ports.clock->now() });
        ChatMessage user;
        user.id = u"M1"_s;
        user.role = ChatMessage::Role::User;
        user.text = u"hello"_s;
        vm.messagesFeature().show({ user });
        handoff.setShowsNewChatEmptyState(false);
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
    EXPECT_EQ(w.handoff.presentedNewChatConversationID(), draft);
    EXPECT_EQ(w.handoff.firstMessageEjectionProgress(), 1.0) << "the transcript waits pushed out";
    EXPECT_FALSE(w.handoff.isTranscriptSurfacePrepared());
    w.ports.clock->advance(350ms);
    EXPECT_TRUE(w.handoff.isTranscriptSurfacePrepared());

    w.send();
    EXPECT_TRUE(w.handoff.hasStartedNewChatHandoff());
    EXPECT_TRUE(w.handoff.isNewChatBridgeVisible());
    EXPECT_EQ(w.handoff.firstMessageEjectionID(), u"M1"_s);
    EXPECT_EQ(w.cues, QStringList{ u"seismic:classic"_s });
    // The agent answers at 1 s.
    w.ports.clock->advance(1000ms);
    w.answer();
    w.ports.clock->advance(439ms);
    EXPECT_EQ(w.handoff.firstMessageEjectionProgress(), 1.0);
    w.ports.clock->advance(1ms);
    EXPECT_EQ(w.handoff.firstMessageEjectionProgress(), 0.0) << "the impact";
    EXPECT_TRUE(w.handoff.isFirstMessageEjectionExclusive());
    w.ports.clock->advance(1200ms);
    EXPECT_FALSE(w.handoff.isFirstMessageEjectionExclusive());

    // The early answer still leaves the bridge up until 2.68 s.
    w.ports.clock->advance(30ms);
    EXPECT_TRUE(w.handoff.isNewChatBridgeVisible());
    w.ports.clock->advance(50ms);
    EXPECT_FALSE(w.handoff.isNewChatBridgeVisible());
    EXPECT_TRUE(w.handoff.hasStartedNewChatHandoff());

    // A second send in the same chat starts nothing.
    WritableState(w.vm).conversation.composerSendLiftOff.set(ComposerSendLiftOff{ u"A1"_s, w.ports.clock->now() });
    EXPECT_EQ(w.cues.size(), 1);
}

// Under reduced motion: the plain send cue, no ejection, and the bridge may go after 0.14 s once the
// run has ended without an answer. A lift-off older than 2 s, or a new chat no longer presented,
// starts no hand-off.
TEST(NewChatHandoff, ReducedMotionAndStaleSends)
{
    {
        HandoffWindow w(true);
        EXPECT_EQ(w.handoff.firstMessageEjectionProgress(), 0.0);
        w.send();
        EXPECT_EQ(w.cues, QStringList{ u"messageSend"_s });
        EXPECT_FALSE(w.handoff.isFirstMessageEjectionExclusive());
        EXPECT_TRUE(w.handoff.isNewChatBridgeVisible());
        w.ports.clock->advance(100ms);
        EXPECT_TRUE(w.handoff.isNewChatBridgeVisible());
        w.ports.clock->advance(50ms);
        EXPECT_FALSE(w.handoff.isNewChatBridgeVisible());
    }
    {
        HandoffWindow w;
        WritableState(w.vm).conversation.composerSendLiftOff.set(ComposerSendLiftOff{ u"M1"_s, w.ports.clock->now() });
        w.ports.clock->advance(2s);
        ChatMessage user;
        user.id = u"M1"_s;
        w.vm.messagesFeature().show({ user });
        EXPECT_FALSE(w.handoff.hasStartedNewChatHandoff());
        EXPECT_FALSE(w.handoff.isNewChatBridgeVisible());
        EXPECT_TRUE(w.cues.isEmpty());
    }
}
