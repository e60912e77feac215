#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Where the composer sits, for the drop flight: an item laid over the composer (it draws nothing
// and takes no input). The window's drop model reads the frame of the landing shown in its window
// when it needs it; with several, the one made last wins.
class WindowFileDropLanding : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WindowFileDropLanding(QQuickItem *parent = nullptr);
    ~WindowFileDropLanding() override;

    // The frame, in the window's scene, of the landing shown in the window; none without one.
    static std::optional<QRectF> landingFrameIn(const QQuickWindow *window);
};
