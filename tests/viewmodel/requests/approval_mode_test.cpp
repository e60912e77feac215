#include "built_features.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "test_ports.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The approval modes as the requests' face offers them, over the settings that keep them.
struct Approvals {
    TestPorts ports;
    Built<StreamFeatures> features{ ports.services() };
    RequestsViewModel &face = *features.requestsFace;

    ToolPermissionMode mode() { return features.settings.state().selectedPermissionMode.get(); }
    QString stored() const
    {
        return UserDefaults::value(Preferences::permissionMode.key).value_or(QVariant()).toString();
    }
};

} // namespace

TEST(ApprovalMode, PlanModeToggledTwiceReturnsToTheModeBefore)
{
    Approvals approvals;
    approvals.face.selectApprovalMode(u"fullAccess"_s);
    approvals.face.togglePlanMode();
    EXPECT_EQ(approvals.mode(), ToolPermissionMode::Plan);
    EXPECT_EQ(approvals.face.nonPlanPermissionMode(), u"fullAccess"_s);
    EXPECT_EQ(approvals.stored(), u"plan"_s);
    approvals.face.togglePlanMode();
    EXPECT_EQ(approvals.mode(), ToolPermissionMode::FullAccess);
    EXPECT_EQ(approvals.stored(), u"fullAccess"_s);
}

TEST(ApprovalMode, ChoosingAModeInPlanModeLeavesPlanModeWithOneSave)
{
    Approvals approvals;
    approvals.face.selectApprovalMode(u"ask"_s);
    approvals.face.togglePlanMode();
    ASSERT_EQ(approvals.mode(), ToolPermissionMode::Plan);

    QSignalSpy saved(approvals.features.settingsFace, &SettingsViewModel::selectedPermissionModeChanged);
    approvals.face.selectApprovalMode(u"auto"_s);
    EXPECT_EQ(approvals.mode(), ToolPermissionMode::Auto);
    EXPECT_FALSE(approvals.face.isPlanMode());
    EXPECT_EQ(approvals.features.settings.state().lastSelectedNonPlanPermissionMode, ToolPermissionMode::Auto);
    EXPECT_EQ(approvals.stored(), u"auto"_s);
    EXPECT_EQ(saved.count(), 1);

    // Plan mode is not a row of the menu; unknown names change nothing.
    for (const QString &ignored : { u"plan"_s, u"sometimes"_s })
        approvals.face.selectApprovalMode(ignored);
    EXPECT_EQ(approvals.mode(), ToolPermissionMode::Auto);
    EXPECT_EQ(saved.count(), 1);
}
