#include "ui/webtranscript/web_view_host_geometry.h"

#include <algorithm>

namespace {

bool hasViewport(const QSizeF &host, const QSizeF &nativeViewport)
{
    return nativeViewport.width() > 1 && nativeViewport.height() > 1 && host.width() > 1 && host.height() > 1;
}

} // namespace

QRectF WebViewHostGeometry::viewportRect(const QSizeF &host, const QSizeF &nativeViewport)
{
    if (!hasViewport(host, nativeViewport))
        return QRectF(QPointF(0, 0), host);
    const QSizeF size = host.boundedTo(nativeViewport);
    return QRectF(QPointF((host.width() - size.width()) / 2, (host.height() - size.height()) / 2), size);
}

double WebViewHostGeometry::cornerRadius(const QSizeF &host, const QSizeF &nativeViewport, double radius)
{
    if (!hasViewport(host, nativeViewport) || radius <= 0)
        return 0;
    const QSizeF size = viewportRect(host, nativeViewport).size();
    return std::min({ radius, size.width() / 2, size.height() / 2 });
}
