// The views around the page, made offscreen: the cards floating over it stand where the placement
// rules put them, and no QML warning is raised.

#include "page_fixtures.h"
#include "qml_test_loader.h"
#include "ui/webtranscript/page_messages.h"
#include "ui/webtranscript/popover_placement.h"
#include "ui/webtranscript/web_transcript_coordinator.h"
#include "viewmodel/transcript/subagent_conversation_refresh.h"
#include "wait_until.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PopoverLayer, CardsStandWhereTheirAnchorsPutThem)
{
    QmlTestLoader loader;
    loader.engine().addImportPath(u"qrc:/"_s);
    const SubagentHoverPayload hover{ u"Scout"_s, u"Explore"_s, u"Opus"_s, u"Reads the parser"_s, u"#0A84FF"_s, 50,
        40 };
    const std::unique_ptr<QObject> layer = loader.createFromData(R"(
import QtQuick
import Corvane.Ui.WebTranscript
WebTranscriptPopoverLayer {
    width: 1000
    height: 700
    reasoningCard: Component { Rectangle { property string runID } }
})",
        { { u"hovering"_s, true }, { u"hoverPayload"_s, QVariant::fromValue(hover) }, { u"reasoningPresented"_s, true },
            { u"reasoningPayload"_s, QVariant::fromValue(RunPillPayload{ u"RUN-1"_s, 900, 600 }) },
            { u"changesPresented"_s, true },
            { u"changesPayload"_s, QVariant::fromValue(RunPillPayload{ u"RUN-1"_s, 100, 100 }) } });
    ASSERT_TRUE(layer);

    auto *card = layer->findChild<QQuickItem *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(card);
    const QPointF centre = PopoverPlacement::hoverCardCenter(1000, 700, 50, 40);
    EXPECT_EQ(QPointF(card->x() + card->width() / 2, card->y() + card->height() / 2), centre);

    QQuickItem *reasoning = nullptr;
    for (QQuickItem *item : layer->findChildren<QQuickItem *>()) {
        if (item->property("runID").toString() == u"RUN-1"_s)
            reasoning = item;
    }
    ASSERT_TRUE(reasoning) << "the owner's card is made with the pill's run";
    const QRectF frame = PopoverPlacement::runCardFrame(1000, 700, 900, 600, 520, 360, 0, 0, 0);
    EXPECT_EQ(reasoning->mapRectToItem(qobject_cast<QQuickItem *>(layer.get()), reasoning->boundingRect()), frame);
}

TEST(SubagentConversationPopover, ShowsTheSubagentsTranscriptOnceLoaded)
{
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    SubagentConversationRefresh refresh;
    QQmlComponent component(&engine, QUrl(u"qrc:/Corvane/Ui/WebTranscript/SubagentConversationPopover.qml"_s));
    QVariantMap properties{ { u"name"_s, u"Scout"_s }, { u"refresh"_s, QVariant::fromValue(&refresh) } };
    const std::unique_ptr<QObject> popover(component.createWithInitialProperties(properties));
    ASSERT_TRUE(popover) << component.errorString().toStdString();
    QQuickWindow window;
    qobject_cast<QQuickItem *>(popover.get())->setParentItem(window.contentItem());
    window.resize(620, 520);
    window.show();

    const auto shownText = [&](const QString &text) {
        const QList<QQuickItem *> items = popover->findChildren<QQuickItem *>();
        return std::any_of(items.cbegin(), items.cend(),
            [&](QQuickItem *item) { return item->isVisible() && item->property("text").toString() == text; });
    };
    EXPECT_TRUE(shownText(u"Loading subchat…"_s));
    refresh.setThreadID(u"SUB-1"_s);
    refresh.deliver(u"SUB-1"_s, {});
    EXPECT_TRUE(shownText(u"No messages yet"_s));
    EXPECT_TRUE(shownText(u"Scout"_s));

    refresh.setProperty("threadBusy", true);
    refresh.setThreadID(u"SUB-2"_s);
    refresh.deliver(u"SUB-2"_s, { PageFixtures::assistant(u"A"_s, u"Found it"_s) });
    WebTranscriptCoordinator *coordinator = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            coordinator = popover->findChild<WebTranscriptCoordinator *>();
            return coordinator && coordinator->state().hasLoadedPage;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(coordinator->state().lastRenderKey->renderCacheIdentity, u"subchat-SUB-2"_s);
}
