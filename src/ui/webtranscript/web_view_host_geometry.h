#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QRectF>
#include <QSizeF>

// Where the transcript host shows its web view: filling the host, or (with a native viewport size,
// as a preview does) in a centred viewport of at most that size with rounded corners, while the page
// keeps the host's full size so the viewport shows its centre. A size of 1 or less in either
// dimension counts as no viewport. Exposed to QML as a singleton.
class WebViewHostGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The clip rectangle in the host.
    Q_INVOKABLE static QRectF viewportRect(const QSizeF &host, const QSizeF &nativeViewport);
    // The viewport's corner radius: at most half its width and half its height, 0 for none.
    Q_INVOKABLE static double cornerRadius(const QSizeF &host, const QSizeF &nativeViewport, double radius);
};
