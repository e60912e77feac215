#include "qml_test_loader.h"
#include "test_window.h"
#include "viewmodel/usage/usage_view_model.h"
#include "wait_until.h"
#include "window_activation.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The composer at the bottom of a tall window, so that its popovers open above it on screen.
class PlusPanel : public testing::Test
{
protected:
    PlusPanel()
    {
        object = loader.create(
            QUrl(u"qrc:/Corvane/Ui/Composer/Composer.qml"_s), { { u"viewModel"_s, QVariant::fromValue(&vm) } });
        composer = qobject_cast<QQuickItem *>(object.get());
        if (!composer)
            return;
        window.resize(700, 900);
        composer->setParentItem(window.contentItem());
        composer->setWidth(640);
        composer->setY(780);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    ~PlusPanel() override
    {
        if (composer)
            composer->setParentItem(nullptr);
        object.reset();
    }

    // An item of the window by object name, popovers included.
    QQuickItem *item(const QString &name)
    {
        QList<QQuickItem *> items{ window.contentItem() };
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i)->objectName() == name)
                return items.at(i);
            items.append(items.at(i)->childItems());
        }
        return nullptr;
    }
    bool click(const QString &name)
    {
        QQuickItem *target = item(name);
        if (!target || !target->isVisible())
            return false;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }
    // The popover holding the two rows shows them laid out, the first above the last.
    bool laidOut(const QString &first, const QString &last)
    {
        QQuickItem *top = item(first);
        QQuickItem *bottom = item(last);
        return top && bottom && top->isVisible() && bottom->isVisible()
            && top->mapToScene({}).y() < bottom->mapToScene({}).y();
    }
    bool isOpen(const char *property) const { return composer->property(property).toBool(); }
    QString mode() const { return vm.settings()->selectedPermissionMode(); }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
    QmlTestLoader loader;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
    QQuickItem *composer = nullptr;
};

} // namespace

// In plan mode with full access to return to, the rows say so; a terminal that shows but is not
// available is marked and cannot be used.
TEST_F(PlusPanel, RowsFollowTheModeTerminalAndDiff)
{
    ASSERT_TRUE(composer);
    vm.requests()->selectApprovalMode(u"fullAccess"_s);
    vm.requests()->togglePlanMode();
    composer->setProperty("isTerminalVisible", true);
    composer->setProperty("isDiffVisible", true);
    ASSERT_TRUE(click(u"composerPlusButton"_s));
    ASSERT_TRUE(waitUntil([&] { return laidOut(u"plusPanelAttachmentRow"_s, u"plusPanelDiffRow"_s); }));

    const QStringList names{ u"Attachment"_s, u"Usage"_s, u"Skills"_s, u"PlanMode"_s, u"Permissions"_s, u"GitHub"_s,
        u"VersionHistory"_s, u"Terminal"_s, u"Diff"_s };
    QList<QQuickItem *> rows;
    for (const QString &name : names) {
        rows.append(item(u"plusPanel"_s + name + u"Row"_s));
        ASSERT_TRUE(rows.last()) << name.toStdString();
    }
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_LT(rows[i - 1]->mapToScene({}).y(), rows[i]->mapToScene({}).y()) << "in order";
    // The panel opens above the plus button.
    EXPECT_LT(rows.last()->mapToScene({}).y(), composer->mapToScene({}).y());

    QQuickItem *plan = rows[3];
    EXPECT_EQ(plan->property("subtitle").toString(), u"On \u2014 plan before editing"_s);
    EXPECT_TRUE(plan->property("isSelected").toBool());
    EXPECT_EQ(plan->property("trailingMark").toString(), u"\u2713"_s);
    QQuickItem *permissions = rows[4];
    EXPECT_EQ(permissions->property("subtitle").toString(), u"Full access"_s);
    EXPECT_EQ(permissions->property("tint").value<QColor>(), QColor(u"#ff9f0a"_s));
    EXPECT_EQ(rows[5]->property("subtitle").toString(), u"Not a Git repository"_s);
    QQuickItem *history = rows[6];
    EXPECT_TRUE(history->property("isDisabled").toBool());
    QQuickItem *terminal = rows[7];
    EXPECT_TRUE(terminal->property("isDisabled").toBool());
    EXPECT_EQ(terminal->property("subtitle").toString(), u"Open a thread first"_s);
    EXPECT_EQ(terminal->property("trailingMark").toString(), u"\u2713"_s);
    EXPECT_EQ(rows[8]->property("subtitle").toString(), u"Hide working changes"_s);

    // A change while the panel is open shows at once.
    composer->setProperty("isTerminalAvailable", true);
    EXPECT_EQ(terminal->property("subtitle").toString(), u"Hide the shell"_s);
    composer->setProperty("gitRepositoryRoot", u"/work/project"_s);
    EXPECT_EQ(rows[5]->property("subtitle").toString(), u"unknown branch"_s);
    composer->setProperty("gitBranchName", u" main "_s);
    EXPECT_EQ(rows[5]->property("subtitle").toString(), u"main"_s);
    EXPECT_FALSE(history->property("isDisabled").toBool());

    // Plan mode twice: off to full access, then on again; each click closes the panel.
    int toggles = 0;
    for (const char *expected : { "fullAccess", "plan" }) {
        if (!isOpen("showsPlusPanel")) {
            ASSERT_TRUE(click(u"composerPlusButton"_s));
        }
        ASSERT_TRUE(waitUntil([&] { return laidOut(u"plusPanelAttachmentRow"_s, u"plusPanelDiffRow"_s); }));
        ASSERT_TRUE(click(u"plusPanelPlanModeRow"_s));
        ++toggles;
        EXPECT_FALSE(isOpen("showsPlusPanel"));
        EXPECT_EQ(mode(), QString::fromLatin1(expected)) << toggles;
    }
}

// Permissions closes the panel and opens the approval menu 0.2 s later; the menu has no plan row,
// marks the mode plan mode returns to, and a choice leaves plan mode and closes it.
TEST_F(PlusPanel, PermissionsOpenTheApprovalMenuWhoseChoiceLeavesPlanMode)
{
    ASSERT_TRUE(composer);
    vm.requests()->selectApprovalMode(u"ask"_s);
    vm.requests()->togglePlanMode();
    ASSERT_TRUE(click(u"composerPlusButton"_s));
    ASSERT_TRUE(waitUntil([&] { return laidOut(u"plusPanelAttachmentRow"_s, u"plusPanelDiffRow"_s); }));
    ASSERT_TRUE(click(u"plusPanelPermissionsRow"_s));
    EXPECT_FALSE(isOpen("showsPlusPanel"));
    EXPECT_FALSE(isOpen("showsPermissionPanel")) << "not before 0.2 s";
    ASSERT_TRUE(waitUntil([&] { return isOpen("showsPermissionPanel"); }));
    ASSERT_TRUE(waitUntil([&] { return laidOut(u"approvalMode_ask"_s, u"approvalMode_fullAccess"_s); }));

    EXPECT_FALSE(item(u"approvalMode_plan"_s));
    EXPECT_TRUE(item(u"approvalMode_ask"_s)->property("isSelected").toBool());
    EXPECT_FALSE(item(u"approvalMode_auto"_s)->property("isSelected").toBool());
    EXPECT_EQ(item(u"approvalMode_fullAccess"_s)->property("subtitle").toString(),
        u"Unrestricted access to the internet and any file on your computer"_s);

    ASSERT_TRUE(click(u"approvalMode_auto"_s));
    EXPECT_EQ(mode(), u"auto"_s);
    EXPECT_FALSE(vm.requests()->isPlanMode());
    EXPECT_FALSE(isOpen("showsPermissionPanel"));
    for (const QString &warning : loader.takeWarnings())
        ADD_FAILURE() << warning.toStdString();
}

// Escape closes an open popover while the text keeps the focus; with none open it is the text's.
TEST_F(PlusPanel, EscapeClosesThePopoverWhileTheTextHasTheFocus)
{
    ASSERT_TRUE(composer);
    QQuickItem *text = item(u"composerTextArea"_s);
    ASSERT_TRUE(text);
    const auto focusText = [&] {
        if (!WindowActivation::activate(&window))
            return false;
        QMetaObject::invokeMethod(composer, "focusInput");
        return waitUntil([&] { return text->hasActiveFocus(); });
    };
    for (const char *popover : { "showsPlusPanel", "showsPermissionPanel" }) {
        composer->setProperty(popover, true);
        ASSERT_TRUE(waitUntil([&] {
            return laidOut(u"plusPanelAttachmentRow"_s, u"plusPanelDiffRow"_s)
                || laidOut(u"approvalMode_ask"_s, u"approvalMode_fullAccess"_s);
        })) << popover;
        ASSERT_TRUE(waitUntil(focusText)) << popover;
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(isOpen(popover)) << popover;
        EXPECT_TRUE(text->hasActiveFocus()) << popover;
    }
    for (const QString &warning : loader.takeWarnings())
        ADD_FAILURE() << warning.toStdString();
}

// Every mark of the popovers draws: a text mark in a glyph the font has, the raised hand of "Ask
// for approval" (which no common font has) from its picture.
TEST_F(PlusPanel, EveryMarkOfTheApprovalMenuDraws)
{
    ASSERT_TRUE(composer);
    composer->setProperty("showsPermissionPanel", true);
    ASSERT_TRUE(waitUntil([&] { return laidOut(u"approvalMode_ask"_s, u"approvalMode_fullAccess"_s); }));
    for (const QString &mode : { u"ask"_s, u"auto"_s, u"fullAccess"_s }) {
        QQuickItem *row = item(u"approvalMode_"_s + mode);
        ASSERT_TRUE(row) << mode.toStdString();
        const QString mark = row->property("mark").toString();
        if (row->property("markSource").toUrl().isEmpty()) {
            ASSERT_FALSE(mark.isEmpty()) << mode.toStdString();
            EXPECT_TRUE(QFontMetrics(QGuiApplication::font()).inFontUcs4(mark.toUcs4().first())) << mode.toStdString();
            continue;
        }
        QQuickItem *picture = nullptr;
        QList<QQuickItem *> items{ row };
        for (qsizetype i = 0; i < items.size() && !picture; ++i) {
            if (items.at(i)->objectName() == u"composerMenuMarkPicture"_s)
                picture = items.at(i);
            items.append(items.at(i)->childItems());
        }
        ASSERT_TRUE(picture) << mode.toStdString();
        EXPECT_TRUE(picture->isVisible());
        auto *image = picture->property("source").value<QQuickItem *>();
        ASSERT_TRUE(image);
        EXPECT_TRUE(waitUntil([&] { return image->property("status").toInt() == 1; })) << "the picture loads";
    }
}

// The popovers stand on an opaque base: what lies behind them (here the window's white) never
// shows through between their rows.
TEST_F(PlusPanel, PopoversHideWhatLiesBehindThem)
{
    ASSERT_TRUE(composer);
    window.setColor(Qt::white);
    for (const char *popover : { "showsPlusPanel", "showsPermissionPanel" }) {
        composer->setProperty(popover, true);
        const QString first
            = qstrcmp(popover, "showsPlusPanel") == 0 ? u"plusPanelAttachmentRow"_s : u"approvalMode_ask"_s;
        QQuickItem *row = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            row = item(first);
            return row && row->isVisible() && row->width() > 0;
        })) << popover;
        QColor seen;
        EXPECT_TRUE(waitUntil([&] {
            // A point of the popover's left padding, beside its first row, once it has settled.
            const QPointF beside = row->mapToScene(QPointF(-4, row->height() / 2));
            seen = window.grabWindow().pixelColor(beside.toPoint());
            return seen.lightnessF() < 0.3;
        })) << popover
            << ": " << seen.name().toStdString();
        composer->setProperty(popover, false);
    }
}

// The plus panel and the approval menu are made when first opened, not with the composer, and are
// kept once closed.
TEST_F(PlusPanel, PopoversAreMadeWhenFirstOpened)
{
    ASSERT_TRUE(composer);
    for (const auto &[shows, name] : { std::pair{ "showsPlusPanel", u"composerPlusPanel"_s },
             std::pair{ "showsPermissionPanel", u"composerApprovalMenu"_s } }) {
        EXPECT_FALSE(composer->findChild<QObject *>(name)) << shows;
        composer->setProperty(shows, true);
        QObject *popover = composer->findChild<QObject *>(name);
        ASSERT_TRUE(popover) << shows;
        EXPECT_TRUE(waitUntil([&] { return popover->property("opened").toBool(); })) << shows;
        composer->setProperty(shows, false);
        EXPECT_TRUE(waitUntil([&] { return !popover->property("visible").toBool(); })) << shows;
        EXPECT_EQ(composer->findChild<QObject *>(name), popover) << shows;
    }
    // The window may go while the usage the opened panel asked for is still under way.
}
