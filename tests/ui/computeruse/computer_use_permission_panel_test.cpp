#include "platform/background_job.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "shown_item.h"
#include "test_environment.h"
#include "ui/computeruse/computer_use_permission_window.h"
#include "viewmodel/computeruse/computer_use_permission_model.h"
#include "wait_until.h"

#include <QQuickView>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ComputerUsePlugin)

using namespace Qt::StringLiterals;
using ComputerUseBridge::PermissionStatus;

namespace {

// A permission check the test answers: each call waits until the test lets it go, with the status
// the test has set by then.
class HeldCheck
{
public:
    ComputerUsePermissionModel::Check function()
    {
        return [this](bool prompt) {
            std::unique_lock lock(m_mutex);
            m_prompts.append(prompt);
            m_released.wait(lock, [this] { return m_releases > 0; });
            --m_releases;
            return m_status;
        };
    }
    void release(std::optional<PermissionStatus> status)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_status = status;
            ++m_releases;
        }
        m_released.notify_all();
    }
    QList<bool> prompts()
    {
        const std::lock_guard lock(m_mutex);
        return m_prompts;
    }
    ~HeldCheck()
    {
        release(std::nullopt);
        release(std::nullopt);
        BackgroundJob::waitForAll();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    int m_releases = 0;
    std::optional<PermissionStatus> m_status;
    QList<bool> m_prompts;
};

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Where a test saves what the window shows when CORVANE_SCREENSHOT_DIR is set, for a person to look at.
void saveScreenshot(QQuickWindow &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window.grabWindow().save(folder + u'/' + name + u".png"_s);
}

bool shown(QQuickItem *root, const QString &name)
{
    QQuickItem *item = findItem(root, name);
    return item && item->isVisible();
}

} // namespace

TEST(ComputerUsePermissionModel, AReadInFlightMakesLaterTicksSkipAndItsAnswerShows)
{
    HeldCheck check;
    ComputerUsePermissionModel model(check.function());
    QSignalSpy checked(&model, &ComputerUsePermissionModel::checked);
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return check.prompts().size() == 1; }));
    model.refresh();
    model.refresh();
    EXPECT_EQ(model.skippedTicks(), 2);
    EXPECT_EQ(check.prompts(), QList<bool>{ false }) << "one read at a time, and no prompt";

    check.release(PermissionStatus{ true, false });
    ASSERT_TRUE(waitUntil([&] { return checked.size() == 1; }));
    EXPECT_TRUE(model.accessibilityGranted());
    EXPECT_FALSE(model.screenCaptureGranted());
    EXPECT_FALSE(model.allGranted());

    // The next tick reads again; no answer at all shows nothing granted.
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return check.prompts().size() == 2; }));
    check.release(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return checked.size() == 2; }));
    EXPECT_FALSE(model.accessibilityGranted());
}

TEST(ComputerUsePermissionModel, EnableIsTheConsentThatPromptsOnceTheReadInFlightEnds)
{
    HeldCheck check;
    ComputerUsePermissionModel model(check.function());
    QSignalSpy checked(&model, &ComputerUsePermissionModel::checked);
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return check.prompts().size() == 1; }));
    EXPECT_FALSE(UserDefaults::boolValue(Preferences::computerUseAccessConsent.key, false));
    model.enableAccessibility();
    EXPECT_TRUE(UserDefaults::boolValue(Preferences::computerUseAccessConsent.key, false))
        << "the helper enables the bus only with the consent recorded";
    EXPECT_TRUE(model.accessibilitySetupStarted());
    EXPECT_TRUE(model.showsHint());

    check.release(PermissionStatus{ false, true });
    ASSERT_TRUE(waitUntil([&] { return check.prompts().size() == 2; }));
    EXPECT_EQ(check.prompts(), (QList<bool>{ false, true }));
    EXPECT_TRUE(model.showsHint()) << "still off";
    check.release(PermissionStatus{ true, true });
    ASSERT_TRUE(waitUntil([&] { return checked.size() == 2; }));
    EXPECT_TRUE(model.allGranted());
    EXPECT_FALSE(model.showsHint());

    QSignalSpy closing(&model, &ComputerUsePermissionModel::closeRequested);
    model.close();
    EXPECT_EQ(closing.size(), 1);
}

TEST(ComputerUsePermissionPanel, RowsFollowTheStatusAndEnablePrompts)
{
    HeldCheck check;
    ComputerUsePermissionModel model(check.function());
    QSignalSpy checked(&model, &ComputerUsePermissionModel::checked);
    QmlTestLoader loader;
    auto panel = loader.create(QUrl(u"qrc:/Corvane/Ui/ComputerUse/ComputerUsePermissionPanel.qml"_s),
        { { u"model"_s, QVariant::fromValue(&model) } });
    ASSERT_TRUE(panel);
    ShownItem view(panel.get(), QSize(500, 460));
    ASSERT_TRUE(view.item);
    QQuickItem *root = view.item;

    model.refresh();
    check.release(PermissionStatus{ false, false });
    ASSERT_TRUE(waitUntil([&] { return checked.size() == 1; }));
    EXPECT_TRUE(shown(root, u"enableButton:accessibility"_s));
    EXPECT_FALSE(shown(root, u"grantedBadge:accessibility"_s));
    EXPECT_TRUE(shown(root, u"unavailable:screenCapture"_s));
    EXPECT_FALSE(shown(root, u"enableButton:screenCapture"_s)) << "screen capture has no switch here";
    EXPECT_FALSE(shown(root, u"setupHint"_s));
    saveScreenshot(view.window, u"permission-panel-pending"_s);

    QQuickItem *enable = findItem(root, u"enableButton:accessibility"_s);
    const QPointF centre = enable->mapToScene(QPointF(enable->width() / 2, enable->height() / 2));
    QTest::mouseClick(&view.window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(waitUntil([&] { return check.prompts().size() == 2; }));
    EXPECT_EQ(check.prompts().last(), true);
    EXPECT_TRUE(waitUntil([&] { return shown(root, u"setupHint"_s); }));

    check.release(PermissionStatus{ true, true });
    ASSERT_TRUE(waitUntil([&] { return checked.size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return shown(root, u"grantedBadge:accessibility"_s); }));
    EXPECT_TRUE(shown(root, u"grantedBadge:screenCapture"_s));
    EXPECT_FALSE(shown(root, u"enableButton:accessibility"_s));
    EXPECT_FALSE(shown(root, u"setupHint"_s));
    saveScreenshot(view.window, u"permission-panel-granted"_s);
}

TEST(ComputerUsePermissionWindow, OneWindowRefreshedBySecondShowAndBuiltAnewAfterClosing)
{
    std::atomic<int> reads = 0;
    ComputerUsePermissionWindow panel([&reads](bool) {
        ++reads;
        return std::optional(PermissionStatus{ true, false });
    });
    panel.show();
    QPointer<QQuickView> first = panel.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->minimumSize(), QSize(440, 400));
    EXPECT_TRUE(first->flags().testFlag(Qt::FramelessWindowHint));
    QPointer<ComputerUsePermissionModel> firstModel = panel.model();
    ASSERT_TRUE(waitUntil([&] { return firstModel && firstModel->accessibilityGranted(); }));
    firstModel->enableAccessibility();

    panel.show();
    EXPECT_EQ(panel.window(), first.data()) << "no second window";
    ASSERT_NE(panel.model(), firstModel.data());
    EXPECT_FALSE(panel.model()->accessibilitySetupStarted()) << "fresh content";
    EXPECT_TRUE(waitUntil([&] { return panel.model()->accessibilityGranted(); }));

    panel.model()->close();
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); })) << "a closed panel is gone";
    EXPECT_EQ(panel.window(), nullptr);
    panel.show();
    EXPECT_TRUE(panel.window());
    EXPECT_NE(panel.window(), first.data());
    BackgroundJob::waitForAll();
}
