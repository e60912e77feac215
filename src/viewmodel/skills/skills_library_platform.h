#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What the skills library asks of the desktop and of the computer-use area: opening a page or
// folder for the user, and the local computer-use runtime with its permissions. The window uses
// the desktop's (SkillsLibraryDesktop, in the skills library's views, which own the computer-use
// panel); tests give a fake, since these leave the application.
class SkillsLibraryPlatform
{
public:
    virtual ~SkillsLibraryPlatform() = default;

    // Opens a web page or a local folder with the desktop's default handler.
    virtual void openURL(const QUrl &url) = 0;
    // Whether the local computer-use server can be started, and if not, why.
    enum class ComputerUseRuntime {
        Ready, // its script is in place and a Python 3 is found
        NeedsPython, // no Python 3 is found
        TurnedOff, // a Python 3 is there, but the user has not turned computer use on in Settings
        Unavailable, // turned on, but its server script could not be put in place
    };
    virtual ComputerUseRuntime computerUseRuntime() = 0;
    // The computer-use runtime folder, made when missing; none when it cannot be made.
    virtual std::optional<QString> computerUseRuntimeDirectory() = 0;
    // Takes the user to the settings where the computer-use permissions are granted; whether that
    // happened.
    virtual bool openComputerUsePrivacySettings() = 0;
    // Shows the panel that walks the user through granting those permissions.
    virtual void showComputerUsePermissionOnboarding() = 0;
};
