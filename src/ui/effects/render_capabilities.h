#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// Whether the views draw the plain variant of their effects (no shaders, blurs, shadows or
// offscreen layers): where Qt Quick draws without a GPU, with its software adaptation or through
// OpenGL on a software rasterizer (an X server without one, a virtual machine). There every frame
// runs each effect's fragment program on the CPU over the whole window. One answer for the
// process, found when the views first ask: the OpenGL renderer is named by a context made for the
// purpose.
class RenderCapabilities : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool usesPlainEffects READ usesPlainEffects NOTIFY usesPlainEffectsChanged)

public:
    static RenderCapabilities &instance();
    static RenderCapabilities *create(QQmlEngine *, QJSEngine *);

    bool usesPlainEffects() const { return m_usesPlainEffects; }
    // A test's choice in place of the found one.
    void setUsesPlainEffects(bool value);

    // Whether an OpenGL renderer string names a rasterizer that runs on the CPU.
    static bool isSoftwareRenderer(QByteArrayView renderer);

Q_SIGNALS:
    void usesPlainEffectsChanged();

private:
    RenderCapabilities();
    bool m_usesPlainEffects = false;
};
