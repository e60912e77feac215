#include "ui/skills/skills_library_platform.h"

#include "agents/computeruse/computer_use_bridge.h"
#include "ui/computeruse/computer_use_permission_window.h"
#include "viewmodel/skills/skills_logging.h"

#include <QDesktopServices>
#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

// The computer-use permission panel is a module of its own.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ComputerUsePlugin)

namespace {

class ProductionPlatform final : public SkillsLibraryPlatform
{
public:
    void openURL(const QUrl &url) override
    {
        if (!QDesktopServices::openUrl(url))
            qCInfo(lcSkillsLibrary) << "no handler opened" << url.toString(QUrl::RemoveUserInfo);
    }

    ComputerUseRuntime computerUseRuntime() override
    {
        // Ready only once the user has turned computer use on: until then nothing is installed.
        if (!ComputerUseBridge::pythonExecutablePath())
            return ComputerUseRuntime::NeedsPython;
        if (!ComputerUseBridge::isEnabled())
            return ComputerUseRuntime::TurnedOff;
        return ComputerUseBridge::serverLaunch() ? ComputerUseRuntime::Ready : ComputerUseRuntime::Unavailable;
    }

    std::optional<QString> computerUseRuntimeDirectory() override
    {
        const QString folder = ComputerUseBridge::runtimeDirectory();
        return QDir().mkpath(folder) ? std::optional(folder) : std::nullopt;
    }

    // Filled by the computer-use area once its permission guidance exists (the accessibility bus
    // and display checks that stand for the permissions on Linux); until then nothing is opened,
    // which the library reports as settings not opened.
    bool openComputerUsePrivacySettings() override
    {
        qCInfo(lcSkillsLibrary) << "the computer-use permission settings are not available yet";
        return false;
    }

    void showComputerUsePermissionOnboarding() override { ComputerUsePermissionWindow::shared().show(); }
};

} // namespace

SkillsLibraryPlatform &SkillsLibraryDesktop::platform()
{
    static ProductionPlatform desktop;
    return desktop;
}
