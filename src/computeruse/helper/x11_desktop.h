#pragma once

#include "computeruse/helper/helper_core.h"

#include <QImage>
#include <QPoint>
#include <QRect>

// The helper's use of the X server: which process owns which top-level window, key events for a
// window, the real pointer's wheel for the front application, and window pixels through the
// Composite extension. Everything works on one connection opened on first use (DISPLAY).
namespace ComputerUseHelper::X11 {

// Whether an X display can be opened (a Wayland session without Xwayland cannot).
bool displayAvailable();

// A top-level client window of a process.
struct TopLevel {
    unsigned long window = 0; // the client window (the one carrying _NET_WM_PID)
    QString title;
    QRect frame; // root coordinates
    qint32 pid = 0;
    QString instanceName; // the first part of WM_CLASS: the program's name as its toolkit gives it
};

// The viewable top-level windows of a process, bottom of the stack first.
QList<TopLevel> topLevels(qint32 pid);
// Every application window on the display, bottom of the stack first: the window manager's client
// list when there is one (windows it manages, minimised ones too), else the viewable top-level
// windows; never a window that bypasses the window manager (menus, tooltips, our drawn cursor).
// Each is read from the X server alone, so a window counts while its program does not answer.
QList<TopLevel> clientWindows();
// The process owning the topmost viewable top-level window under a root point.
std::optional<qint32> pidAt(QPoint point);
// The process whose window has the input focus (or the window manager's active window).
std::optional<qint32> focusedPid();

// Presses and releases a key (an X keysym) in a window, 30 ms apart: through XTest when the
// window's process owns the input focus, else as events sent to that window alone. Returns the
// way it went ("xtest" or "x-send-event"). Fails when the key has no key code, and when sent events
// cannot arrive: no client of the window listens for core key events (GTK 3, for one, takes its
// keys through XInput 2 and never sees them).
Result<QString> pressKey(const TopLevel &target, unsigned long keysym);

// Moves the real pointer to a root point and clicks there ("left", "right" or "middle").
bool clickPointer(QPoint point, const QString &normalizedButton);

// Turns the real pointer's wheel: `clicks` steps up, down, left or right.
bool scrollWheel(const QString &direction, int clicks);

// Restacks a window of ours (override-redirect, so no window manager intervenes) directly above the
// topmost viewable top-level window of a process, so windows that cover that one cover it too;
// without such a window (pid 0, nothing mapped) it is raised to the top. False without a display.
bool stackAbove(unsigned long window, qint32 pid);

// Shapes a window of ours to the set pixels of a mask the window's size (any pixel with alpha above
// the threshold belongs to it) and makes it transparent for input: clicks reach what lies below.
bool shapeWindow(unsigned long window, const QImage &mask, int alphaThreshold);

// The root window's size: the whole desktop.
QRect desktopBounds();

// The window's pixels, correct when it is covered: it is redirected off screen (Composite) and its
// named pixmap read once the application has painted it; without Composite, what the screen shows.
struct Capture {
    QImage image;
    QString mode; // "window-x11-composite" or "window-x11-getimage"
};
Result<Capture> captureWindow(const TopLevel &target, int timeoutMs);

} // namespace ComputerUseHelper::X11
