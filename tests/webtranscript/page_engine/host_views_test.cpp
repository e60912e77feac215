// The views around the page, made offscreen: the cards floating over it stand where the placement
// rules put them, and no QML warning is raised.

#include "qml_test_loader.h"
#include "ui/webtranscript/page_messages.h"
#include "ui/webtranscript/popover_placement.h"

#include <QQuickItem>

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
    const QRectF frame = PopoverPlacement::runCardFrame(1000, 700, 900, 600, 520, 360);
    EXPECT_EQ(reasoning->mapRectToItem(qobject_cast<QQuickItem *>(layer.get()), reasoning->boundingRect()), frame);
}
