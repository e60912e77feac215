#pragma once

#include "test_environment.h"
#include "viewmodel/skills/skills_library_platform.h"

#include <QDir>
#include <QList>

// The desktop and the computer-use area as the skills library sees them, recorded instead of done.
class FakeSkillsPlatform final : public SkillsLibraryPlatform
{
public:
    void openURL(const QUrl &url) override { openedURLs.append(url); }
    ComputerUseRuntime computerUseRuntime() override { return runtime; }
    std::optional<QString> computerUseRuntimeDirectory() override
    {
        const QString folder = TestEnvironment::scratchHome() + QStringLiteral("/.corvane/computer-use/runtime");
        return QDir().mkpath(folder) ? std::optional(folder) : std::nullopt;
    }
    bool openComputerUsePrivacySettings() override
    {
        ++privacySettingsOpened;
        return privacySettingsOpen;
    }
    void showComputerUsePermissionOnboarding() override { ++onboardingShown; }

    ComputerUseRuntime runtime = ComputerUseRuntime::NeedsPython;
    bool privacySettingsOpen = false;
    QList<QUrl> openedURLs;
    int privacySettingsOpened = 0;
    int onboardingShown = 0;
};
