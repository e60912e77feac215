#include "fake_github.h"

#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "skills/remote_skill_installer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

FakeGitHub::FakeGitHub()
{
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    connect(&m_server, &QTcpServer::newConnection, this, &FakeGitHub::onConnection);
}

GitHubEndpoints FakeGitHub::endpoints() const
{
    const QString base = u"http://127.0.0.1:%1"_s.arg(m_server.serverPort());
    return { base + u"/api"_s, base + u"/raw"_s, base + u"/web"_s };
}

void FakeGitHub::storeAsSettings() const
{
    const GitHubEndpoints hosts = endpoints();
    UserDefaults::setValue(Preferences::skillsGitHubAPIAddress.key, hosts.api);
    UserDefaults::setValue(Preferences::skillsGitHubRawAddress.key, hosts.raw);
    UserDefaults::setValue(Preferences::skillsGitHubWebAddress.key, hosts.web);
}

void FakeGitHub::addRepository(const QString &repository, const QString &commit, const QMap<QString, Entry> &files)
{
    answer(u"/api/repos/%1/commits/HEAD"_s.arg(repository), 200, commit.toLatin1());
    QSet<QString> folders;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        QString folder = file.key();
        while (folder.contains(u'/')) {
            folder = folder.left(folder.lastIndexOf(u'/'));
            folders.insert(folder);
        }
        answer(u"/raw/%1/%2/%3"_s.arg(repository, commit, file.key()), 200, file->content);
    }
    for (const QString &folder : std::as_const(folders))
        answer(u"/api/repos/%1/contents/%2?ref=%3"_s.arg(repository, folder, commit), 200,
            listing(repository, commit, folder, files));
}

QByteArray FakeGitHub::listing(
    const QString &repository, const QString &commit, const QString &folder, const QMap<QString, Entry> &files) const
{
    QJsonArray entries;
    QSet<QString> listedFolders;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!file.key().startsWith(folder + u'/'))
            continue;
        const QString rest = file.key().sliced(folder.size() + 1);
        if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0) {
            const QString name = rest.left(slash);
            if (!listedFolders.contains(name)) {
                listedFolders.insert(name);
                entries.append(QJsonObject{ { u"name"_s, name }, { u"path"_s, folder + u'/' + name },
                    { u"type"_s, u"dir"_s }, { u"sha"_s, u"0000000000000000000000000000000000000000"_s },
                    { u"download_url"_s, QJsonValue::Null } });
            }
            continue;
        }
        entries.append(QJsonObject{ { u"name"_s, rest }, { u"path"_s, file.key() },
            { u"type"_s, file->isLink ? u"symlink"_s : u"file"_s }, { u"size"_s, file->content.size() },
            { u"sha"_s, RemoteSkillInstaller::gitBlobId(file->content) },
            { u"download_url"_s, endpoints().raw + u"/%1/%2/%3"_s.arg(repository, commit, file.key()) } });
    }
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}

void FakeGitHub::answer(const QString &pathAndQuery, int status, const QByteArray &body)
{
    m_answers.insert(pathAndQuery, { status, body });
}

void FakeGitHub::hold(const QString &fragment)
{
    m_held.append(fragment);
}

void FakeGitHub::release()
{
    m_held.clear();
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[socket, target] : waiting) {
        if (socket)
            respond(socket, m_answers.value(target));
    }
}

void FakeGitHub::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket); });
    }
}

void FakeGitHub::handle(QTcpSocket *socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = request.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    const QString target = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
    m_requested.append(target);
    m_lastHeaders.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            m_lastHeaders.insert(lines[i].left(colon).trimmed().toLower(), lines[i].sliced(colon + 1).trimmed());
    }
    if (std::ranges::any_of(m_held, [&target](const QString &fragment) { return target.contains(fragment); })) {
        m_waiting.append({ socket, target });
        return;
    }
    respond(socket, m_answers.value(target));
}

void FakeGitHub::respond(QTcpSocket *socket, const Answer &answer)
{
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\nContent-Length: "
        + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body);
    socket->disconnectFromHost();
}
