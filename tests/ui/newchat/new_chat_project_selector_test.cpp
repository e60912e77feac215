#include "new_chat_test_support.h"
#include "ui/effects/motion_preferences.h"
#include "ui/newchat/new_chat_project_selector_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ClaudeThreadFolder folder(const QString &title, const QString &path)
{
    return ClaudeThreadFolder{ .id = path, .title = title, .projectPath = path, .threads = {} };
}

NewChatProjectSelectorInput withFolders()
{
    NewChatProjectSelectorInput input;
    input.folders = { folder(u"alpha"_s, u"/p/alpha"_s), folder(u"/"_s, u"/"_s) };
    return input;
}

} // namespace

TEST(NewChatProjectSelectorModel, TitlePathAndTexts)
{
    struct Case {
        const char *name;
        NewChatProjectSelectorInput input;
        QString title;
        QString toolTip;
        QString hintEnd;
    };
    NewChatProjectSelectorInput noFoldersButActive;
    noFoldersButActive.activeFolderProjectPath = u"/p/alpha"_s;
    NewChatProjectSelectorInput nothingChosen = withFolders();
    NewChatProjectSelectorInput root = withFolders();
    root.newChatProjectTitle = u"/"_s;
    root.activeFolderProjectPath = u"/"_s;
    NewChatProjectSelectorInput threadSelected = withFolders();
    threadSelected.newChatProjectTitle = u"alpha"_s;
    threadSelected.selectedThreadProjectPath = u"/p/alpha"_s;
    threadSelected.activeFolderProjectPath = u"/"_s;

    for (const Case &c : {
             Case{ "NoFolders", {}, u"Add Project"_s, u"Add a project folder to start this chat in"_s,
                 u"Current path: none"_s },
             Case{ "NoFoldersButActivePath", noFoldersButActive, u"Add Project"_s,
                 u"Add a project folder to start this chat in"_s, u"Current path: /p/alpha"_s },
             Case{ "NothingChosen", nothingChosen, u"Select Project"_s, u"Choose project — Select Project (No path)"_s,
                 u"Current path: none"_s },
             Case{ "Root", root, u"Root"_s, u"Choose project — Root (/)"_s, u"Current path: /"_s },
             Case{ "SelectedThreadWins", threadSelected, u"alpha"_s, u"Choose project — alpha (/p/alpha)"_s,
                 u"Current path: /p/alpha"_s },
         }) {
        NewChatProjectSelectorModel model;
        model.setInput(c.input);
        EXPECT_EQ(model.projectTitle(), c.title) << c.name;
        EXPECT_EQ(model.toolTip(), c.toolTip) << c.name;
        EXPECT_TRUE(model.accessibilityHint().endsWith(c.hintEnd)) << c.name;
        EXPECT_EQ(model.iconName(), c.input.folders.isEmpty() ? u"folder.badge.plus"_s : u"folder.fill"_s) << c.name;
    }
}

TEST(NewChatProjectSelectorModel, HaloFollowsEffortAndGauntlet)
{
    NewChatProjectSelectorModel model;
    NewChatProjectSelectorInput input = withFolders();
    model.setInput(input);
    EXPECT_EQ(model.tint(), u"blue"_s);
    EXPECT_EQ(model.haloPalette(), u"blue"_s);
    EXPECT_EQ(model.haloLineWidth(), 1.0);
    EXPECT_FALSE(model.haloIsMaximumTier());

    input.reasoningHaloIsMaximumTier = false;
    input.reasoningHaloIntensity = 2.1;
    model.setInput(input);
    EXPECT_EQ(model.haloLineWidth(), 2.1);

    QSignalSpy ripples(&model, &NewChatProjectSelectorModel::rippleSequenceChanged);
    input.reasoningHaloIsMaximumTier = true;
    model.setInput(input);
    EXPECT_EQ(model.tint(), u"purple"_s);
    EXPECT_TRUE(model.haloIsMaximumTier());
    EXPECT_EQ(ripples.count(), 1) << "a tint change plays the ripple";

    input.isGauntletMode = true;
    input.reasoningHaloIntensity = 2.6;
    model.setInput(input);
    EXPECT_EQ(model.haloPalette(), u"gauntlet"_s);
    EXPECT_EQ(ripples.count(), 1) << "the tint stayed purple";

    MotionPreferences::instance().setReduceMotion(true);
    input.reasoningHaloIsMaximumTier = std::nullopt;
    input.isGauntletMode = false;
    model.setInput(input);
    MotionPreferences::instance().setReduceMotion(false);
    EXPECT_EQ(model.tint(), u"blue"_s);
    EXPECT_EQ(ripples.count(), 1) << "no tint ripple under reduced motion";
}

TEST(NewChatProjectSelectorModel, ClickOpensPickerOrChooser)
{
    NewChatProjectSelectorModel model;
    FakeFolderChooser chooser;
    QSignalSpy chosenFolders(&model, &NewChatProjectSelectorModel::projectFolderChosen);
    QSignalSpy selected(&model, &NewChatProjectSelectorModel::projectSelected);

    // No folders: straight to the chooser; the ripple plays when it closes, also when cancelled.
    model.activate(nullptr, &chooser);
    EXPECT_FALSE(model.showsPicker());
    ASSERT_TRUE(chooser.isAsking());
    EXPECT_TRUE(model.isBrowsing());
    EXPECT_EQ(model.rippleSequence(), 0);
    chooser.answer(std::nullopt);
    EXPECT_EQ(model.rippleSequence(), 1);
    EXPECT_EQ(chosenFolders.count(), 0);
    model.activate(nullptr, &chooser);
    chooser.answer(u"/new/folder"_s);
    EXPECT_EQ(model.rippleSequence(), 2);
    ASSERT_EQ(chosenFolders.count(), 1);
    EXPECT_EQ(chosenFolders.first().at(0).toString(), u"/new/folder"_s);

    // With folders a click toggles the picker, without a ripple.
    NewChatProjectSelectorInput input = withFolders();
    input.activeFolderProjectPath = u"/"_s;
    model.setInput(input);
    model.activate(nullptr, &chooser);
    EXPECT_TRUE(model.showsPicker());
    EXPECT_TRUE(model.isEngaged());
    EXPECT_FALSE(chooser.isAsking());
    EXPECT_EQ(model.picker()->rowCount(), 2);
    const int highlighted = model.picker()->highlightedRow();
    EXPECT_EQ(model.picker()->index(highlighted).data(NewChatProjectPickerModel::FullPathRole), u"/"_s)
        << "the current project is highlighted";
    model.activate(nullptr, &chooser);
    EXPECT_FALSE(model.showsPicker());
    EXPECT_EQ(model.rippleSequence(), 2);

    // Choosing in the picker closes it before the window hears of it, and plays one ripple.
    model.setShowsPicker(true);
    bool closedFirst = false;
    QObject::connect(
        &model, &NewChatProjectSelectorModel::projectSelected, &model, [&] { closedFirst = !model.showsPicker(); });
    model.picker()->chooseRow(0);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_TRUE(closedFirst);
    EXPECT_EQ(model.rippleSequence(), 3);

    // The add row closes the picker and asks for a folder.
    model.setShowsPicker(true);
    model.addProject(nullptr, &chooser);
    EXPECT_FALSE(model.showsPicker());
    EXPECT_TRUE(chooser.isAsking());
    chooser.answer(std::nullopt);
    EXPECT_EQ(model.rippleSequence(), 4);
}

TEST(NewChatProjectSelectorModel, RippleWrapsAndHoverNeedsAnActiveWindow)
{
    NewChatProjectSelectorModel model;
    QSignalSpy ripples(&model, &NewChatProjectSelectorModel::rippleSequenceChanged);
    for (int i = 0; i < 255; ++i)
        model.appeared();
    EXPECT_EQ(model.rippleSequence(), 255);
    model.appeared();
    EXPECT_EQ(model.rippleSequence(), 0);
    EXPECT_EQ(ripples.count(), 256);

    MotionPreferences::instance().setReduceMotion(true);
    model.appeared();
    MotionPreferences::instance().setReduceMotion(false);
    EXPECT_EQ(ripples.count(), 256) << "no appearance ripple under reduced motion";

    model.setPointerInside(true);
    EXPECT_TRUE(model.isHovering());
    model.setWindowActive(false);
    EXPECT_FALSE(model.isHovering());
    model.setPointerInside(true);
    EXPECT_FALSE(model.isHovering());
    model.setWindowActive(true);
    model.setPointerInside(true);
    EXPECT_TRUE(model.isHovering());
    model.setPointerInside(false);
    EXPECT_FALSE(model.isHovering());
}
