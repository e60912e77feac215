#pragma once

#include <QByteArray>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

// Creates QML components offscreen for a test, with the required properties the test gives, and
// fails the test on any warning the QML engine reports while the loader lives: errors of the
// component, binding errors, binding loops, console warnings. Modules built into the test binary
// (qt_add_qml_module with RESOURCE_PREFIX /) are found under qrc:/; a static module's plugin must be
// imported by the test (Q_IMPORT_QML_PLUGIN).
class QmlTestLoader
{
public:
    QmlTestLoader();
    // Reports every warning not yet taken with takeWarnings() as a test failure.
    ~QmlTestLoader();
    QmlTestLoader(const QmlTestLoader &) = delete;
    QmlTestLoader &operator=(const QmlTestLoader &) = delete;

    QQmlEngine &engine() { return *m_engine; }

    // The object of the component at `url` (qrc:/... or a file), made with `properties` as its
    // initial and required properties; null, with a test failure, when it cannot be made. Owned by
    // the caller; destroy it before the loader.
    std::unique_ptr<QObject> create(const QUrl &url, const QVariantMap &properties = {});
    // The same for QML source text.
    std::unique_ptr<QObject> createFromData(const QByteArray &qml, const QVariantMap &properties = {});

    // The warnings seen so far, which then no longer fail the test: for a test that expects one.
    QStringList takeWarnings();

private:
    std::unique_ptr<QObject> create(class QQmlComponent &component, const QVariantMap &properties);

    std::unique_ptr<QQmlEngine> m_engine;
};
