#include "qml_test_loader.h"
#include "shown_item.h"
#include "ui/effects/motion_preferences.h"
#include "ui/effects/render_capabilities.h"
#include "ui/newchat/bloom_clock.h"
#include "virtual_clock.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QByteArray backdrop = R"(
import QtQuick
import Corvane.Ui.NewChat
NewChatBloomBackdrop { width: 640; height: 480; composerInsetHeight: 120 }
)";

int shaderEffectsUnder(QQuickItem *item)
{
    int count = item->inherits("QQuickShaderEffect") ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += shaderEffectsUnder(child);
    return count;
}

// The backdrop in a window with its frames on a virtual clock; effects as the test asks.
class BloomBackdrop : public testing::Test
{
protected:
    void show(bool plainEffects)
    {
        RenderCapabilities::instance().setUsesPlainEffects(plainEffects);
        item = loader.createFromData(backdrop);
        ASSERT_TRUE(item);
        auto *bloom = item->findChild<BloomClock *>(u"bloomClock"_s);
        ASSERT_TRUE(bloom);
        bloom->setClock(clock);
        shown = std::make_unique<ShownItem>(item.get(), QSize(640, 480));
    }
    void TearDown() override
    {
        shown.reset();
        item.reset();
        RenderCapabilities::instance().setUsesPlainEffects(wasPlain);
        MotionPreferences::instance().setReduceMotion(false);
    }
    QImage grabHalfASecondApart(QImage &first)
    {
        first = shown->window.grabWindow();
        clock.advance(500ms);
        return shown->window.grabWindow();
    }

    const bool wasPlain = RenderCapabilities::instance().usesPlainEffects();
    VirtualClock clock;
    QmlTestLoader loader;
    std::unique_ptr<QObject> item;
    std::unique_ptr<ShownItem> shown;
};

} // namespace

TEST_F(BloomBackdrop, PlainFallbackBuildsNoShaderAndStandsStill)
{
    show(true);
    EXPECT_EQ(shaderEffectsUnder(qobject_cast<QQuickItem *>(item.get())), 0);
    EXPECT_FALSE(item->findChild<BloomClock *>(u"bloomClock"_s)->framesRunning());
    QImage first;
    const QImage second = grabHalfASecondApart(first);
    EXPECT_EQ(first, second);
}

// With effects on (forced here: under Xvfb the GL context is llvmpipe's, which the app itself
// would draw plainly) the starfield moves, and stands still under reduced motion.
TEST_F(BloomBackdrop, StarfieldMovesUnlessMotionIsReduced)
{
    show(false);
    EXPECT_GE(shaderEffectsUnder(qobject_cast<QQuickItem *>(item.get())), 1);
    QImage first;
    QImage second = grabHalfASecondApart(first);
    ASSERT_FALSE(first.isNull());
    EXPECT_NE(first, second);

    MotionPreferences::instance().setReduceMotion(true);
    clock.advance(200ms); // the eased resolve settles; nothing else moves
    second = grabHalfASecondApart(first);
    EXPECT_EQ(first, second);
}
