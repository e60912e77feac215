#include "viewmodel/timeline/timeline_values.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

TEST(TimelineValues, TaskNotificationCard)
{
    struct Case {
        const char *status;
        const char *summary;
        const char *result;
        bool completed;
        const char *label;
        const char *detail;
    };
    const Case cases[] = {
        { "completed", "Agent \"Scout\" completed", "", true, "Done", "Agent \"Scout\" completed" },
        { "Completed", "", "found it", false, "Completed", "found it" },
        { "  ", " ", "", false, "Running", "" },
        { "in progress", "Working", "", false, "In Progress", "Working" },
    };
    for (const Case &c : cases) {
        const TaskNotificationValue value{ { u"T"_s, QString::fromUtf8(c.status), QString::fromUtf8(c.summary),
            QString::fromUtf8(c.result), {}, u"3"_s, u"125000"_s } };
        EXPECT_EQ(value.isCompleted(), c.completed) << c.status;
        EXPECT_EQ(value.statusLabel(), QString::fromUtf8(c.label)) << c.status;
        EXPECT_EQ(value.detail(), QString::fromUtf8(c.detail)) << c.status;
        EXPECT_EQ(value.tokensText(), QString()) << c.status;
        EXPECT_EQ(value.toolsText(), u"3 tools"_s) << c.status;
        EXPECT_EQ(value.durationText(), u"2m 5s"_s) << c.status;
    }
    const TaskNotificationValue named{ { u"T"_s, u"completed"_s, u"Agent \"Scout\" completed"_s, {}, {}, {}, {} } };
    EXPECT_EQ(named.title(), u"Scout"_s);
}

TEST(TimelineValues, PermissionRequest)
{
    const PermissionRequestValue blank{ { u" \n  "_s, u"REQ"_s, false } };
    EXPECT_FALSE(blank.showsCommand());
    EXPECT_TRUE(blank.isPending());
    const PermissionRequestValue resolved{ { u"ls"_s, u"REQ"_s, true } };
    EXPECT_FALSE(resolved.isPending());
    EXPECT_TRUE(resolved.showsCommand());
}

} // namespace
