#include "ui/effects/render_capabilities.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <array>

namespace {

// The renderer of an OpenGL context made like the windows' own; empty when none can be made.
QByteArray openGLRenderer()
{
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *renderer = context.functions()->glGetString(GL_RENDERER);
    QByteArray name = renderer ? QByteArray(reinterpret_cast<const char *>(renderer)) : QByteArray();
    context.doneCurrent();
    return name;
}

bool drawsWithoutGpu()
{
    switch (QQuickWindow::graphicsApi()) {
    case QSGRendererInterface::Software:
        return true;
    case QSGRendererInterface::OpenGL:
        return RenderCapabilities::isSoftwareRenderer(openGLRenderer());
    default:
        return false;
    }
}

} // namespace

RenderCapabilities::RenderCapabilities()
    : m_usesPlainEffects(drawsWithoutGpu())
{ }

RenderCapabilities &RenderCapabilities::instance()
{
    static RenderCapabilities *capabilities = new RenderCapabilities;
    return *capabilities;
}

RenderCapabilities *RenderCapabilities::create(QQmlEngine *, QJSEngine *)
{
    RenderCapabilities *capabilities = &instance();
    QQmlEngine::setObjectOwnership(capabilities, QQmlEngine::CppOwnership);
    return capabilities;
}

void RenderCapabilities::setUsesPlainEffects(bool value)
{
    if (value == m_usesPlainEffects)
        return;
    m_usesPlainEffects = value;
    Q_EMIT usesPlainEffectsChanged();
}

bool RenderCapabilities::isSoftwareRenderer(QByteArrayView renderer)
{
    // Mesa's llvmpipe and softpipe, its older "Software Rasterizer", and Intel's OpenSWR.
    static constexpr std::array names{ "llvmpipe", "softpipe", "Software Rasterizer", "SWR" };
    const QByteArray text = renderer.toByteArray();
    for (const char *name : names) {
        if (text.contains(name))
            return true;
    }
    return false;
}
