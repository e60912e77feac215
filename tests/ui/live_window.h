#pragma once

#include "live_run_support.h"
#include "viewmodel/settings/settings.h"
#include "window_driver.h"

#include <QJsonArray>
#include <QJsonObject>

// A signed-in window whose sends run the real CLI against the loopback mock, composing a new chat
// in the project folder, driven with mouse and key events; its pictures are named with the prefix.
class LiveWindow : public LiveRunWindow, protected WindowDriver
{
protected:
    explicit LiveWindow(QString shotPrefix)
        : WindowDriver(std::move(shotPrefix))
    { }

    void TearDown() override
    {
        closeWindow();
        LiveRunWindow::TearDown();
    }

    void start(const QStringList &mockArguments, ToolPermissionMode mode = ToolPermissionMode::FullAccess,
        AgentCli cli = AgentCli::Claude)
    {
        ASSERT_NO_FATAL_FAILURE(startWindow(mockArguments, Credentials::Present, cli));
        m_vm->settingsFeature().setPermissionMode(mode);
        ASSERT_NO_FATAL_FAILURE(open(*m_vm));
        ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }, 20s));
    }

    // Clicks the approval card's answer (again, should a click miss) until the card has gone.
    bool answerWithClick(const QString &button)
    {
        return waitUntil(
            [&] {
                if (QQuickItem *answer = named(button))
                    click(answer);
                return !named(u"permissionPrompt"_s);
            },
            20s);
    }

    // The same with the mock answering from this script.
    void startScripted(const QJsonObject &script, ToolPermissionMode mode)
    {
        ASSERT_NO_FATAL_FAILURE(startWindowWith({ .scenario = u"script"_s, .script = script }));
        m_vm->settingsFeature().setPermissionMode(mode);
        ASSERT_NO_FATAL_FAILURE(open(*m_vm));
        ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }, 20s));
    }
};
