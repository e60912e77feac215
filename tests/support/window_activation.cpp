#include "window_activation.h"

#include "wait_until.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

void WindowActivation::request(QWindow *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The server refuses the focus for a window that is not mapped.
    if (!x11 || !window->isExposed()) {
        window->requestActivate();
        return;
    }
    xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(x11->connection());
}

bool WindowActivation::activate(QWindow *window, std::chrono::milliseconds deadline)
{
    QDeadlineTimer askAgain;
    return waitUntil(
        [&] {
            if (window->isActive())
                return true;
            if (askAgain.hasExpired()) {
                request(window);
                askAgain.setRemainingTime(std::chrono::milliseconds(200));
            }
            return false;
        },
        deadline);
}
