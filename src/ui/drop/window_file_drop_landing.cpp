#include "ui/drop/window_file_drop_landing.h"

#include <QList>
#include <QQuickWindow>

namespace {

// Every landing of the process, oldest first; GUI thread only.
QList<WindowFileDropLanding *> &landings()
{
    static QList<WindowFileDropLanding *> all;
    return all;
}

} // namespace

WindowFileDropLanding::WindowFileDropLanding(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    landings().append(this);
}

WindowFileDropLanding::~WindowFileDropLanding()
{
    landings().removeAll(this);
}

std::optional<QRectF> WindowFileDropLanding::landingFrameIn(const QQuickWindow *window)
{
    if (!window)
        return std::nullopt;
    const QList<WindowFileDropLanding *> &all = landings();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        const WindowFileDropLanding *landing = *it;
        if (landing->window() == window && landing->isVisible() && landing->width() > 0 && landing->height() > 0)
            return landing->mapRectToScene(QRectF(0, 0, landing->width(), landing->height()));
    }
    return std::nullopt;
}
