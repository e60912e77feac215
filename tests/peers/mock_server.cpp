#include "mock_server.h"

#include "json/json_access.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

QString scriptFile(MockServer::Api api)
{
    const QDir mocks(QStringLiteral(CORVANE_PEERS_MOCKS_DIR));
    switch (api) {
    case MockServer::Api::Anthropic:
        return mocks.filePath(u"anthropic_mock.py"_s);
    case MockServer::Api::OpenAi:
        return mocks.filePath(u"openai_mock.py"_s);
    case MockServer::Api::ChatCompletions:
        break;
    }
    return mocks.filePath(u"chat_completions_mock.py"_s);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

MockServer::MockServer(Api api, const QString &folder)
    : m_api(api)
    , m_folder(folder)
    , m_logPath(QDir(folder).filePath(u"requests.jsonl"_s))
    , m_process(std::make_unique<QProcess>())
{ }

std::expected<std::unique_ptr<MockServer>, QString> MockServer::start(
    Api api, const QString &folder, const Options &options)
{
    if (!QDir().mkpath(folder))
        return std::unexpected(u"cannot make the mock's folder %1"_s.arg(folder));
    std::unique_ptr<MockServer> server(new MockServer(api, folder));
    const QDir dir(folder);
    const QString portFile = dir.filePath(u"port"_s);
    const QString outputFile = dir.filePath(u"output.txt"_s);
    QFile::remove(portFile);

    QStringList arguments{ scriptFile(api), u"--port-file"_s, portFile, u"--log"_s, server->m_logPath, u"--scenario"_s,
        options.scenario, u"--idle"_s, QString::number(options.idleSeconds), u"--lifetime"_s,
        QString::number(options.lifetimeSeconds) };
    if (!options.script.isEmpty()) {
        const QString script = dir.filePath(u"script.json"_s);
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(QJsonDocument(options.script).toJson()) < 0)
            return std::unexpected(u"cannot write the mock's script %1"_s.arg(script));
        arguments << u"--script"_s << script;
    }
    if (options.keepRequestBodies)
        arguments << u"--dump-dir"_s << server->bodiesFolder();
    const QString interceptFolder = dir.filePath(u"intercept"_s);
    if (options.interceptHttps)
        arguments << u"--intercept-dir"_s << interceptFolder;
    arguments << options.arguments;

    QProcess &process = *server->m_process;
    process.setProgram(QStringLiteral(CORVANE_PYTHON3));
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(outputFile);
    process.setStandardErrorFile(outputFile, QIODevice::Append);
    process.start();
    if (!process.waitForStarted(10'000))
        return std::unexpected(u"cannot start %1: %2"_s.arg(process.program(), process.errorString()));

    const QDeadlineTimer deadline(10'000);
    while (!QFile::exists(portFile)) {
        // waitForFinished doubles as the pause between looks and notices an early exit.
        if (process.waitForFinished(20) || process.state() == QProcess::NotRunning || deadline.hasExpired()) {
            server->stop();
            return std::unexpected(
                u"the mock did not start listening: %1"_s.arg(QString::fromUtf8(readAll(outputFile)).trimmed()));
        }
    }
    bool ok = false;
    server->m_port = QString::fromLatin1(readAll(portFile)).trimmed().toUShort(&ok);
    if (!ok || server->m_port == 0)
        return std::unexpected(u"the mock wrote no port to %1"_s.arg(portFile));
    if (options.interceptHttps) {
        // The mock sets its proxy up before it writes its own port.
        const QDir intercept(interceptFolder);
        const quint16 proxyPort
            = QString::fromLatin1(readAll(intercept.filePath(u"proxy-port"_s))).trimmed().toUShort();
        if (proxyPort == 0)
            return std::unexpected(
                u"the mock started no HTTPS proxy: %1"_s.arg(QString::fromUtf8(readAll(outputFile))));
        server->m_interception
            = HttpsInterception{ u"http://127.0.0.1:%1"_s.arg(proxyPort), intercept.filePath(u"ca.pem"_s) };
    }
    return server;
}

MockServer::~MockServer()
{
    stop();
}

QString MockServer::baseUrl() const
{
    const QString root = u"http://127.0.0.1:%1"_s.arg(m_port);
    return m_api == Api::OpenAi ? root + u"/v1"_s : root;
}

qint64 MockServer::pid() const
{
    return m_process->processId();
}

bool MockServer::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

QList<QJsonObject> MockServer::requests() const
{
    QList<QJsonObject> out;
    for (const QByteArray &line : readAll(m_logPath).split('\n')) {
        if (const auto record = JsonAccess::parseObject(line))
            out.append(*record);
    }
    return out;
}

QList<QJsonObject> MockServer::requestBodies() const
{
    // req-0001.json, req-0002.json, ...: the name order is the order of arrival.
    QList<QJsonObject> out;
    const QDir folder(bodiesFolder());
    for (const QString &name : folder.entryList({ u"req-*.json"_s }, QDir::Files, QDir::Name)) {
        if (const auto body = JsonAccess::parseObject(readAll(folder.filePath(name))))
            out.append(*body);
    }
    return out;
}

bool MockServer::waitForExit(int milliseconds)
{
    return !isRunning() || m_process->waitForFinished(milliseconds);
}

void MockServer::stop()
{
    if (!isRunning())
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(5'000)) {
        m_process->kill();
        m_process->waitForFinished(5'000);
    }
}
