#include "ui/newchat/new_chat_draft_latch.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(NewChatDraftLatch, WhatCountsAsADraft)
{
    NewChatDraftLatch latch;
    struct Case {
        QString text;
        int attachments;
        bool draft;
    };
    for (const Case &c : {
             Case{ u""_s, 0, false },
             Case{ u" \n\t \r\n"_s, 0, false },
             Case{ u"  hello "_s, 0, true },
             Case{ u""_s, 1, true },
         }) {
        latch.setComposerText(c.text);
        latch.setAttachmentCount(c.attachments);
        EXPECT_EQ(latch.hasDraft(), c.draft) << c.text.toStdString() << c.attachments;
    }
}

TEST(NewChatDraftLatch, ClearingTakesATurnAndOnlyWhileInteractive)
{
    VirtualClock clock;
    NewChatDraftLatch latch;
    latch.setClock(clock);
    latch.setComposerText(u"draft"_s);
    latch.componentComplete(); // shown with a draft: latched
    EXPECT_TRUE(latch.isPrepared());

    // The first message is handed over: not interactive, the hero keeps its prepared state.
    latch.setInteractive(false);
    latch.setComposerText(QString());
    clock.runDue();
    EXPECT_TRUE(latch.isPrepared()) << "not interactive: the latch holds";

    // Interactive again: clearing and refilling within one turn never drops the latch.
    latch.setInteractive(true);
    latch.setComposerText(u"x"_s);
    latch.setInteractive(false);
    latch.setComposerText(QString());
    latch.setComposerText(u"y"_s);
    clock.runDue();
    EXPECT_TRUE(latch.isPrepared());

    // Emptied and left empty while interactive: un-prepared one turn later.
    latch.setInteractive(true);
    latch.setComposerText(QString());
    latch.setInteractive(false);
    EXPECT_TRUE(latch.isPrepared()) << "still latched within the turn";
    latch.setInteractive(true);
    clock.runDue();
    latch.setInteractive(false);
    EXPECT_FALSE(latch.isPrepared());
}

// The stage binds its `enabled` to the switch: every change of it is told, also one that leaves
// the prepared state as it was (no draft at all).
TEST(NewChatDraftLatch, TellsEachChangeOfTheSwitch)
{
    NewChatDraftLatch latch;
    QSignalSpy told(&latch, &NewChatDraftLatch::interactiveChanged);
    latch.setInteractive(!latch.isInteractive());
    latch.setInteractive(latch.isInteractive());
    latch.setInteractive(!latch.isInteractive());
    EXPECT_EQ(told.count(), 2);
}
