#include "edit_and_usage_fixtures.h"
#include "git_view_driver.h"
#include "main_window_loader.h"
#include "qml_test_loader.h"
#include "test_window.h"
#include "viewmodel/usage/usage_view_model.h"
#include "wait_until.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The application's window, signed in, with Claude usage logs of the last hour in the scratch
// home and Codex reporting 20% of its five-hour window used, reset two hours on. The window's clock
// stands years before the machine's date: what the window shows counts from its own.
class UsageInWindow : public testing::Test
{
protected:
    ~UsageInWindow() override
    {
        object.reset();
        settleBackgroundWork();
    }

    // Written before the view model is made, whose first usage read may come at once.
    struct History {
        explicit History(TestPorts &ports)
        {
            writeRecentUsageLog(ports.clock->now());
            // A Pro plan, so that the Claude ring has its windows once the logs are read; without
            // a known plan it shows only while the usage loads.
            TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.claude/.claude.json"_s,
                R"({"claudeAiOauth":{"subscriptionType":"pro"}})");
            ports.codex->rateLimits = CodexRateLimitUsage{ .primary = CodexRateLimitWindow{
                                                               .usedPercent = 20,
                                                               .windowDurationMinutes = 300,
                                                               .resetsAt = ports.clock->now().addSecs(2 * 3600),
                                                           } };
        }
    };

    static TestPorts portsOfTheirOwnDate()
    {
        TestPorts ports;
        ports.clock = std::make_shared<VirtualClock>(QDateTime(QDate(2011, 6, 15), QTime(9, 30), Qt::UTC));
        return ports;
    }

    TestPorts ports = portsOfTheirOwnDate();
    History history{ ports };
    AppViewModel vm{ ports.services() };
    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
};

TEST_F(UsageInWindow, ThePlusPanelsUsageRowShowsTheRingsTheStatusLineAndTheCard)
{
    object = createMainWindow(loader, vm);
    ASSERT_TRUE(object);
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    GitViewDriver drive(*window);

    QQuickItem *row = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!drive.item(u"plusPanelUsageRow"_s))
                drive.click(u"composerPlusButton"_s);
            return (row = drive.item(u"plusPanelUsageRow"_s)) != nullptr && row->mapToScene({}).y() > 100;
        },
        60s));
    // The Claude logs and the Codex limits are read apart: the row shows both once both are in.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QString subtitle = row->property("subtitle").toString();
            return subtitle.startsWith(u"Claude "_s) && subtitle.contains(u"Codex 80%"_s);
        },
        60s))
        << row->property("subtitle").toString().toStdString();
    QQuickItem *rings = drive.item(u"usageRings"_s, true, row);
    ASSERT_TRUE(rings);
    EXPECT_TRUE(waitUntil([&] { return drive.item(u"claudeRing"_s, true, rings) != nullptr; }));

    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        drive.pointAt(GitViewDriver::centre(row));
        return (card = drive.item(u"usageHoverCard"_s)) != nullptr;
    }));
    // The Codex window's reset, counted from the window's now.
    const auto cardTexts = [card] {
        QStringList texts;
        QList<QQuickItem *> items{ card };
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!items.at(i)->isVisible())
                continue;
            if (items.at(i)->inherits("QQuickText"))
                texts.append(items.at(i)->property("text").toString());
            items.append(items.at(i)->childItems());
        }
        return texts;
    };
    EXPECT_TRUE(waitUntil([&] { return cardTexts().contains(u"80% \u00b7 resets in 2h 0m"_s); }))
        << cardTexts().join(u" | ").toStdString();
    window->grabWindow();
    drive.saveScreenshot("window-usage-row");
}

} // namespace
