#include "platform/user_defaults.h"
#include "test_window.h"
#include "viewmodel/settings/settings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ApprovalWindow {
    TestPorts ports;
    AppViewModel vm{ ports.services() };

    ToolPermissionMode mode() { return WritableState(vm).preferences.selectedPermissionMode.get(); }
    QString stored() const { return UserDefaults::value(Settings::permissionModeKey).value_or(QVariant()).toString(); }
};

} // namespace

TEST(ApprovalMode, PlanModeToggledTwiceReturnsToTheModeBefore)
{
    ApprovalWindow window;
    window.vm.requests()->selectApprovalMode(u"fullAccess"_s);
    window.vm.requests()->togglePlanMode();
    EXPECT_EQ(window.mode(), ToolPermissionMode::Plan);
    EXPECT_EQ(window.vm.requests()->nonPlanPermissionMode(), u"fullAccess"_s);
    EXPECT_EQ(window.stored(), u"plan"_s);
    window.vm.requests()->togglePlanMode();
    EXPECT_EQ(window.mode(), ToolPermissionMode::FullAccess);
    EXPECT_EQ(window.stored(), u"fullAccess"_s);
}

TEST(ApprovalMode, ChoosingAModeInPlanModeLeavesPlanModeWithOneSave)
{
    ApprovalWindow window;
    window.vm.requests()->selectApprovalMode(u"ask"_s);
    window.vm.requests()->togglePlanMode();
    ASSERT_EQ(window.mode(), ToolPermissionMode::Plan);

    QSignalSpy saved(window.vm.settings(), &SettingsViewModel::selectedPermissionModeChanged);
    window.vm.requests()->selectApprovalMode(u"auto"_s);
    EXPECT_EQ(window.mode(), ToolPermissionMode::Auto);
    EXPECT_FALSE(window.vm.requests()->isPlanMode());
    EXPECT_EQ(window.vm.state().preferences.lastSelectedNonPlanPermissionMode, ToolPermissionMode::Auto);
    EXPECT_EQ(window.stored(), u"auto"_s);
    EXPECT_EQ(saved.count(), 1);

    // Plan mode is not a row of the menu; unknown names change nothing.
    for (const QString &ignored : { u"plan"_s, u"sometimes"_s })
        window.vm.requests()->selectApprovalMode(ignored);
    EXPECT_EQ(window.mode(), ToolPermissionMode::Auto);
    EXPECT_EQ(saved.count(), 1);
}
