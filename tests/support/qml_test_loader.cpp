#include "qml_test_loader.h"

#include "platform/qml_network_policy.h"
#include "ui/effects/dialog_style.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlFileSelector>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Warnings reach Qt's message handler from any thread; the loader takes them in on the GUI thread.
QMutex warningsLock;
QStringList collectedWarnings;
int activeLoaders = 0;
QtMessageHandler previousHandler = nullptr;

bool isQmlCategory(const char *category)
{
    const QLatin1StringView name(category ? category : "default");
    return name == "qml"_L1 || name == "js"_L1 || name.startsWith("qt.qml"_L1) || name.startsWith("qt.quick"_L1);
}

void recordingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && isQmlCategory(context.category)) {
        const QMutexLocker locker(&warningsLock);
        collectedWarnings.append(QLatin1StringView(context.category) + u": "_s + message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QmlTestLoader::QmlTestLoader()
    : m_engine(std::make_unique<QQmlEngine>())
{
    // The style the application sets, once per process, before anything imports the controls.
    [[maybe_unused]] static const bool styled = (DialogStyle::install(), true);
    m_engine->addImportPath(u"qrc:/"_s);
    // What the engine may fetch, as in the application.
    QmlNetworkPolicy::install(*m_engine);
    // Files chosen by the style, as the application's engine chooses them (Qt's own dialogs have one
    // for each style).
    new QQmlFileSelector(m_engine.get(), m_engine.get());
    // The engine's warnings are collected from its signal alone, not printed a second time.
    m_engine->setOutputWarningsToStandardError(false);
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError> &errors) {
        const QMutexLocker locker(&warningsLock);
        for (const QQmlError &error : errors)
            collectedWarnings.append(error.toString());
    });
    const QMutexLocker locker(&warningsLock);
    if (activeLoaders++ == 0) {
        collectedWarnings.clear();
        previousHandler = qInstallMessageHandler(recordingHandler);
    }
}

QmlTestLoader::~QmlTestLoader()
{
    m_engine.reset(); // warnings of objects torn down with the engine count too
    const QStringList left = takeWarnings();
    for (const QString &warning : left)
        ADD_FAILURE() << "QML warning: " << warning.toStdString();
    const QMutexLocker locker(&warningsLock);
    if (--activeLoaders == 0)
        qInstallMessageHandler(previousHandler);
}

std::unique_ptr<QObject> QmlTestLoader::create(const QUrl &url, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get(), url, QQmlComponent::PreferSynchronous);
    return create(component, properties);
}

std::unique_ptr<QObject> QmlTestLoader::createFromData(const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(u"qrc:/test/Inline.qml"_s));
    return create(component, properties);
}

std::unique_ptr<QObject> QmlTestLoader::create(QQmlComponent &component, const QVariantMap &properties)
{
    if (component.isError()) {
        ADD_FAILURE() << "QML component cannot be loaded: " << component.errorString().toStdString();
        return nullptr;
    }
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties, m_engine->rootContext()));
    if (!object || component.isError()) {
        ADD_FAILURE() << "QML component cannot be created: " << component.errorString().toStdString();
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(object.get(), QQmlEngine::CppOwnership);
    return object;
}

QStringList QmlTestLoader::takeWarnings()
{
    const QMutexLocker locker(&warningsLock);
    return std::exchange(collectedWarnings, {});
}
