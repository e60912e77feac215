// What assistive technology reads of a control's enabled state in a shown scene: a disabled
// control, or one inside a disabled item, reads as disabled and cannot take the focus; enabled
// again, it reads as enabled.

#include "qml_test_loader.h"
#include "shown_item.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// The views' effects module, which installs the accessibility factory of Qt Quick items.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)

using namespace Qt::StringLiterals;

TEST(AccessibleItemStates, ADisabledControlReadsAsDisabled)
{
    QmlTestLoader loader;
    const auto scene = loader.createFromData(R"(
import QtQuick
import QtQuick.Controls.Basic
Item {
    Button { objectName: "send"; text: "Send"; enabled: false; Accessible.name: text }
    Button { objectName: "cancel"; y: 50; text: "Cancel"; Accessible.name: text }
    Item {
        objectName: "group"
        y: 100
        enabled: false
        Button { objectName: "inside"; text: "Inside"; Accessible.name: text }
    }
    Item { objectName: "tile"; y: 150; width: 80; height: 20; enabled: false
        Accessible.role: Accessible.Button; Accessible.name: "Tile" }
}
)");
    ASSERT_TRUE(scene);
    ShownItem shown(scene.get(), QSize(300, 200));
    const auto state = [&](const QString &name) {
        auto *item = scene->findChild<QQuickItem *>(name);
        QAccessibleInterface *read = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        EXPECT_TRUE(read) << name.toStdString();
        return read ? read->state() : QAccessible::State();
    };
    struct Case {
        const char *name;
        bool disabled;
    };
    for (const Case &test :
        { Case{ "send", true }, Case{ "cancel", false }, Case{ "inside", true }, Case{ "tile", true } }) {
        const QAccessible::State read = state(QString::fromLatin1(test.name));
        EXPECT_EQ(read.disabled, test.disabled) << test.name;
        if (test.disabled) {
            EXPECT_FALSE(read.focusable) << test.name;
        }
    }

    scene->findChild<QQuickItem *>(u"send"_s)->setEnabled(true);
    EXPECT_FALSE(state(u"send"_s).disabled);
}
