#include "agents/claude/permission_bridge_server.h"
#include "platform/serial_file_writer.h"
#include "storage/interrupted_saves.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Command-line modes take the process over before any GUI object exists.
    if (const std::optional<int> status = runPermissionBridgeIfRequested(argc, argv))
        return *status;

    // Temporaries left by a save that a killed process never finished.
    InterruptedSaves::sweepStores();

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(u"Corvane"_s);
    QGuiApplication::setOrganizationName(u"qel"_s);
    QQuickStyle::setStyle(u"Basic"_s);

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(u"qrc:/Corvane/App/Main.qml"_s));
    const int status = app.exec();
    // Saves still queued for the disk are written before the process ends.
    SerialFileWriter::flushAll();
    return status;
}
