// When the effects module's plain tool tip opens: after its delay, over an item still shown in a
// window. An item hidden, or taken out of its window while the delay runs gets no tool
// tip, and its tool tip still follows its binding once the item is back.

#include "qml_test_loader.h"
#include "shown_item.h"
#include "wait_until.h"

#include <QQuickItem>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PlainToolTip, AnItemThatGoesAwayDuringTheDelayGetsNoToolTip)
{
    struct Case {
        const char *name;
        std::function<void(QQuickItem *host, QQuickItem *loader)> goAway;
        std::function<void(QQuickItem *host, QQuickItem *loader)> comeBack;
    };
    const Case cases[] = {
        { "hidden", [](QQuickItem *host, QQuickItem *) { host->setVisible(false); },
            [](QQuickItem *host, QQuickItem *) { host->setVisible(true); } },
        // As a Loader unloads it: the item leaves the window, and its bindings no longer run.
        { "out of the window", [](QQuickItem *host, QQuickItem *) { host->setParentItem(nullptr); },
            [](QQuickItem *host, QQuickItem *loader) { host->setParentItem(loader); } },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QmlTestLoader loader;
        // Both tips wait as long; the witness's starts later, so once it shows, the host's delay is over.
        const auto scene = loader.createFromData(R"(
import QtQuick
import Corvane.Ui.Effects
Item {
    id: root
    property bool pointed: false
    property bool witnessPointed: false
    Loader { objectName: "loader"; width: 40; height: 20
        sourceComponent: Item { width: 40; height: 20
            PlainToolTip { objectName: "tip"; visible: root.pointed; delay: 40; text: "Host" } } }
    Item { y: 50; width: 40; height: 20
        PlainToolTip { objectName: "witnessTip"; visible: root.witnessPointed; delay: 40; text: "Witness" } }
}
)");
        ASSERT_TRUE(scene);
        ShownItem shown(scene.get(), QSize(300, 200));
        auto *hostLoader = scene->findChild<QQuickItem *>(u"loader"_s);
        QObject *witnessTip = scene->findChild<QObject *>(u"witnessTip"_s);
        ASSERT_TRUE(hostLoader && witnessTip);
        const auto host = [&] { return hostLoader->property("item").value<QQuickItem *>(); };
        const auto tipOf = [](QQuickItem *item) { return item ? item->findChild<QObject *>(u"tip"_s) : nullptr; };
        QQuickItem *first = host();
        QObject *tip = tipOf(first);
        ASSERT_TRUE(tip);

        scene->setProperty("pointed", true);
        test.goAway(first, hostLoader);
        scene->setProperty("witnessPointed", true);
        ASSERT_TRUE(waitUntil([&] { return witnessTip->property("opened").toBool(); }));
        EXPECT_FALSE(tip->property("visible").toBool());
        EXPECT_TRUE(loader.takeWarnings().isEmpty());

        test.comeBack(first, hostLoader);
        scene->setProperty("pointed", false);
        scene->setProperty("pointed", true);
        EXPECT_TRUE(waitUntil([&] {
            QObject *shownTip = tipOf(host());
            return shownTip && shownTip->property("opened").toBool();
        }));
    }
}
