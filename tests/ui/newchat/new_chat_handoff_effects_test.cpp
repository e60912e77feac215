#include "ui/newchat/new_chat_handoff_effects.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace NewChatHandoffEffects;

TEST(NewChatHandoffEffects, ImplosionAndEjectionScaleAboutTheAnchor)
{
    struct Case {
        double progress;
        ScaledView hero;
        ScaledView transcript;
    };
    for (const Case &c : {
             Case{ 0, { 1, 0, 1 }, { 1, 0, 1 } },
             Case{ 0.5, { 0.504, 4.5, 0.875 }, { 0.506, 0, 0.5 } },
             Case{ 1, { 0.008, 18, 0 }, { 0.012, 0, 0 } },
         }) {
        const ScaledView hero = heroImplosion(c.progress);
        EXPECT_NEAR(hero.scale, c.hero.scale, 1e-12) << c.progress;
        EXPECT_NEAR(hero.blurRadius, c.hero.blurRadius, 1e-12) << c.progress;
        EXPECT_NEAR(hero.opacity, c.hero.opacity, 1e-12) << c.progress;
        const ScaledView transcript = transcriptEjection(c.progress);
        EXPECT_NEAR(transcript.scale, c.transcript.scale, 1e-12) << c.progress;
        EXPECT_NEAR(transcript.opacity, c.transcript.opacity, 1e-12) << c.progress;
    }
    EXPECT_EQ(anchor(1000), QPointF(500, 25));
}

TEST(NewChatHandoffEffects, DetonationFrontGeometry)
{
    EXPECT_EQ(detonationFront(1000, 800, 0), DetonationFront());
    EXPECT_EQ(detonationFront(1000, 800, 1), DetonationFront());

    const DetonationFront half = detonationFront(1000, 800, 0.5);
    EXPECT_NEAR(half.reach, 922.3, 0.05);
    EXPECT_NEAR(half.radius, 497.2, 0.1);
    EXPECT_NEAR(half.outerRadius, 532.0, 0.1);
    EXPECT_DOUBLE_EQ(half.envelope, 1);
    EXPECT_NEAR(half.flash, std::pow(0.5, 7), 1e-12);
    EXPECT_TRUE(half.drawsFlash);
    ASSERT_EQ(half.rays.size(), 28);
    for (const QLineF &ray : half.rays) {
        EXPECT_GE(ray.p1().y(), 25) << "rays point down into the pane";
        EXPECT_LE(QLineF(QPointF(500, 25), ray.p2()).length(), half.radius * 0.986);
    }

    EXPECT_FALSE(detonationFront(1000, 800, 0.6).drawsFlash) << "0.4^7 is below 0.002";
    // Fades in over the first 0.03 and out over the last 0.1.
    EXPECT_NEAR(detonationFront(1000, 800, 0.015).envelope, 0.5, 1e-12);
    EXPECT_NEAR(detonationFront(1000, 800, 0.95).envelope, 0.5, 1e-12);
    // A tiny front is at least 6 across; rays never reach behind the anchor.
    const DetonationFront start = detonationFront(1000, 800, 0.001);
    EXPECT_EQ(start.radius, 6);
    for (const QLineF &ray : start.rays)
        EXPECT_EQ(ray.p1(), QPointF(500, 25));
}
