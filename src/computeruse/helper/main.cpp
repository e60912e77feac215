#include "computeruse/helper/commands.h"
#include "computeruse/helper/cursor_overlay.h"
#include "computeruse/helper/x11_desktop.h"

#include <QGuiApplication>

// The computer-use helper: the application's executable hands its helper mode over to this small
// program, so each of the many helper runs of one tool call starts in milliseconds. Its one
// long-running command, the drawn cursor, is the only one that starts a GUI.
int main(int argc, char *argv[])
{
    const int commandAt = argc > 1 && std::string_view(argv[1]) == "--corvane-computer-use-helper" ? 2 : 1;
    if (commandAt < argc && std::string_view(argv[commandAt]) == ComputerUseHelper::cursorOverlayCommand) {
        // The cursor's window is placed and shaped through the X server, also under Xwayland.
        if (!ComputerUseHelper::X11::displayAvailable())
            return 1;
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication application(argc, argv);
        return ComputerUseHelper::Overlay::run();
    }
    QCoreApplication application(argc, argv);
    return ComputerUseHelper::runCommand(QCoreApplication::arguments());
}
