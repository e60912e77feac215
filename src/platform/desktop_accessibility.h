#pragma once

#include <QObject>

#include <functional>

// The desktop's accessibility wishes that the views follow, as far as Linux desktops publish them:
// reduced motion is GNOME's "enable-animations" switched off, read through the XDG desktop portal's
// settings on the session bus.
namespace DesktopAccessibility {

// Asks the portal without blocking and calls `answer` on the GUI thread, while `context` lives,
// with whether the desktop asks for reduced motion: first with the current value, then after
// every change. Never called when there is no session bus or no portal publishes the setting.
void followReducedMotion(QObject *context, std::function<void(bool reduceMotion)> answer);

} // namespace DesktopAccessibility
