#include "new_chat_test_support.h"
#include "qml_test_loader.h"
#include "shown_item.h"
#include "ui/newchat/new_chat_project_selector_model.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_NewChatPlugin)

using namespace Qt::StringLiterals;

namespace {

const QByteArray imports = R"(
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.NewChat
)";

struct ViewCase {
    const char *name;
    const char *qml; // an item; `selector` is a NewChatProjectSelectorModel with two folders
};

class NewChatViews : public testing::TestWithParam<ViewCase>
{
protected:
    NewChatViews()
    {
        NewChatProjectSelectorInput input;
        input.folders = { ClaudeThreadFolder{ u"/p/a"_s, u"alpha"_s, u"/p/a"_s, {} },
            ClaudeThreadFolder{ u"/p/b"_s, u"beta"_s, u"/p/b"_s, {} } };
        input.newChatProjectTitle = u"alpha"_s;
        input.activeFolderProjectPath = u"/p/a"_s;
        selector.setInput(input);
        selector.setShowsPicker(true);
    }

    NewChatProjectSelectorModel selector;
    QmlTestLoader loader;
};

} // namespace

TEST_P(NewChatViews, IsCreatedAndDrawnWithoutWarnings)
{
    const auto object = loader.createFromData(imports
            + "Item { required property NewChatProjectSelectorModel selector\n width: 900; height: 700\n"
            + GetParam().qml + " }",
        { { u"selector"_s, QVariant::fromValue(&selector) } });
    ASSERT_TRUE(object);
    ShownItem shown(object.get(), QSize(900, 700));
    // Drawn: a frame of the scene reaches the window (a warning while drawing fails the test).
    QSignalSpy drawn(&shown.window, &QQuickWindow::frameSwapped);
    shown.window.update();
    ASSERT_TRUE(waitUntil([&] { return drawn.count() > 0; }));
}

INSTANTIATE_TEST_SUITE_P(NewChat, NewChatViews,
    testing::Values(ViewCase{ "NewChatProjectSelector", "NewChatProjectSelector { model: parent.selector }" },
        ViewCase{ "NewChatProjectSelectorReducedTransparency",
            "NewChatProjectSelector { model: parent.selector; reduceTransparency: true; maxWidth: 280 }" },
        ViewCase{ "NewChatProjectPicker", "NewChatProjectPicker { model: parent.selector.picker }" },
        ViewCase{ "NewChatProjectRow",
            "NewChatProjectRow { width: 320; title: \"Root\"; path: \"/\"; fullPath: \"/\"; monogram: \"R\"; "
            "monogramPointSize: 12.5; ageLabel: \"4w\"; isSelected: true; isMissing: false; accentA: \"cyan\"; "
            "accentB: \"blue\" }" },
        ViewCase{ "NewChatProjectRowMissing",
            "NewChatProjectRow { width: 320; title: \"gone\"; path: \"~/gone\"; fullPath: \"/home/a/gone\"; "
            "monogram: \"G\"; monogramPointSize: 12.5; ageLabel: \"2d\"; isSelected: false; isMissing: true; "
            "accentA: \"cyan\"; accentB: \"blue\" }" },
        ViewCase{ "NewChatAddProjectRow", "NewChatAddProjectRow { width: 320 }" },
        ViewCase{ "NewChatSelectorHalo", "NewChatSelectorHalo { width: 200; height: 42; palette: \"gauntlet\" }" },
        ViewCase{ "NewChatEmptyState",
            "NewChatEmptyState { anchors.fill: parent; selector: parent.selector; composerText: \"draft\" }" },
        ViewCase{ "NewChatEmptyStateContinued",
            "NewChatEmptyState { anchors.fill: parent; selector: parent.selector; isContinuation: true; "
            "isInteractive: false }" },
        ViewCase{ "NewChatBloomBackdrop",
            "NewChatBloomBackdrop { anchors.fill: parent; isResolving: true; energyTint: \"purple\" }" },
        ViewCase{ "NewChatDetonationFront",
            "NewChatDetonationFront { anchors.fill: parent; progress: 0.3; accentA: Theme.systemPink; "
            "accentB: Theme.systemPurple }" },
        ViewCase{ "NewChatCoalescenceField", "NewChatCoalescenceField { anchors.fill: parent }" },
        ViewCase{ "NewChatSelectorRipple",
            "NewChatSelectorRipple { width: 200; height: 42; elapsed: 0.2; source: ShaderEffectSource { "
            "sourceItem: Rectangle { width: 200; height: 42; color: \"teal\" } } }" },
        ViewCase{ "ProjectFolderDialog",
            "Item { FolderDialogProjectChooser { id: chooser }\n"
            "ProjectFolderDialog { chooser: chooser } }" },
        ViewCase{ "NewChatSymbols",
            "Row { Repeater { model: [\"folder.fill\", \"folder.badge.plus\", \"chevron.up.chevron.down\", "
            "\"magnifyingglass\", \"xmark.circle.fill\", \"checkmark\", \"plus\", \"circle.dashed\"]\n"
            "NewChatSymbol { required property string modelData; name: modelData; width: 24; height: 24 } } }" }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// The selector in a window, its picker driven with the keyboard.
class ProjectSelectorWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        ClaudeThreadSummary recent;
        recent.id = u"t1"_s;
        recent.modifiedAt = now.addSecs(-120);
        NewChatProjectSelectorInput input;
        input.folders = {
            ClaudeThreadFolder{ u"/w/website"_s, u"website"_s, u"/w/website"_s, {} },
            ClaudeThreadFolder{ u"/w/corvane"_s, u"corvane"_s, u"/w/corvane"_s, { recent } },
            ClaudeThreadFolder{ u"/w/cargo"_s, u"cargo"_s, u"/w/cargo"_s, {} },
            ClaudeThreadFolder{ u"/w/beta"_s, u"beta"_s, u"/w/beta"_s, {} },
        };
        input.newChatProjectTitle = u"website"_s;
        input.activeFolderProjectPath = u"/w/website"_s;
        model.setInput(input);
        view = loader.createFromData(imports
                + "Item { required property NewChatProjectSelectorModel selector\n"
                  "required property ProjectFolderChooser chooser\n"
                  "NewChatProjectSelector { objectName: \"selector\"; x: 300; y: 40; model: parent.selector; "
                  "folderChooser: parent.chooser } }",
            { { u"selector"_s, QVariant::fromValue(&model) }, { u"chooser"_s, QVariant::fromValue(&chooser) } });
        ASSERT_TRUE(view);
        shown = std::make_unique<ShownItem>(view.get(), QSize(900, 700));
        selectorItem = view->findChild<QQuickItem *>(u"selector"_s);
        ASSERT_TRUE(selectorItem);
    }

    void clickSelector()
    {
        const QPointF centre = selectorItem->mapToScene(QPointF(selectorItem->width() / 2, selectorItem->height() / 2));
        QTest::mouseClick(&shown->window, Qt::LeftButton, {}, centre.toPoint());
    }

    QQuickItem *searchField() const { return view->findChild<QQuickItem *>(u"projectSearchField"_s); }

    NewChatProjectSelectorModel model;
    FakeFolderChooser chooser;
    QmlTestLoader loader;
    std::unique_ptr<QObject> view;
    std::unique_ptr<ShownItem> shown;
    QQuickItem *selectorItem = nullptr;
};

} // namespace

TEST_F(ProjectSelectorWindow, TypingFiltersArrowsMoveAndReturnChooses)
{
    QSignalSpy selected(&model, &NewChatProjectSelectorModel::projectSelected);
    clickSelector();
    ASSERT_TRUE(waitUntil([&] { return searchField() && searchField()->hasActiveFocus(); }));
    EXPECT_TRUE(model.showsPicker());
    // Ranked: corvane (active 2 min ago), then beta, cargo, website by name; website is current.
    EXPECT_EQ(model.picker()->index(0).data(NewChatProjectPickerModel::TitleRole), u"corvane"_s);
    EXPECT_EQ(model.picker()->highlightedRow(), 3);

    QTest::keyClick(&shown->window, Qt::Key_C);
    EXPECT_EQ(model.picker()->query(), u"c"_s);
    EXPECT_EQ(model.picker()->rowCount(), 2); // corvane, cargo
    EXPECT_EQ(model.picker()->highlightedRow(), 0);
    QTest::keyClick(&shown->window, Qt::Key_Down);
    QTest::keyClick(&shown->window, Qt::Key_Down);
    EXPECT_EQ(model.picker()->highlightedRow(), 1) << "no wrapping past the last";
    QTest::keyClick(&shown->window, Qt::Key_Up);
    QTest::keyClick(&shown->window, Qt::Key_Up);
    EXPECT_EQ(model.picker()->highlightedRow(), 0) << "no wrapping past the first";
    QTest::keyClick(&shown->window, Qt::Key_Down);
    QTest::keyClick(&shown->window, Qt::Key_Return);

    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().at(0).value<ClaudeThreadFolder>().projectPath, u"/w/cargo"_s);
    EXPECT_FALSE(model.showsPicker());
    EXPECT_EQ(model.rippleSequence(), 2) << "one ripple on appearing, one for the choice";
}

TEST_F(ProjectSelectorWindow, AddRowAsksTheChooserAndEscapeCloses)
{
    clickSelector();
    ASSERT_TRUE(waitUntil([&] { return searchField() && searchField()->hasActiveFocus(); }));
    QTest::keyClick(&shown->window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !model.showsPicker(); }));

    clickSelector();
    QQuickItem *addRow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        addRow = view->findChild<QQuickItem *>(u"addProjectRow"_s);
        return addRow && addRow->isVisible() && model.showsPicker();
    }));
    const QPointF centre = addRow->mapToScene(QPointF(addRow->width() / 2, addRow->height() / 2));
    QTest::mouseClick(&shown->window, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_FALSE(model.showsPicker());
    ASSERT_TRUE(chooser.isAsking());
    EXPECT_EQ(chooser.askedOver, &shown->window);
    QSignalSpy chosen(&model, &NewChatProjectSelectorModel::projectFolderChosen);
    chooser.answer(u"/w/new"_s);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().at(0).toString(), u"/w/new"_s);
}
