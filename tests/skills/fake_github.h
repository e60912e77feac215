#pragma once

#include "skills/github_endpoints.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QUrl>

// A loopback stand-in for GitHub's API, raw-content and web hosts (under /api, /raw and /web of one
// QTcpServer on 127.0.0.1): each repository answers the commits endpoint with its commit id, its
// folders' contents listings at that commit (with download_url, size and blob sha, as GitHub gives
// them) and its files as raw downloads. A test can change any answer, hold requests until it
// releases them, and read what was asked.
class FakeGitHub : public QObject
{
public:
    FakeGitHub();

    GitHubEndpoints endpoints() const;
    // Stores these endpoints as the application's settings, for code that reads them there.
    void storeAsSettings() const;

    struct Entry {
        QByteArray content; // a file's bytes
        bool isLink = false; // listed with type "symlink"
    };
    // A repository whose files (path from the repository root → content) are listed and served at
    // `commit`; folders follow from the paths.
    void addRepository(const QString &repository, const QString &commit, const QMap<QString, Entry> &files);

    // Replaces the answer to a path (with its query, e.g. "/api/repos/o/r/contents/x?ref=..."):
    // status and body as given.
    void answer(const QString &pathAndQuery, int status, const QByteArray &body);
    // Requests for paths that contain `fragment` get no answer until release().
    void hold(const QString &fragment);
    void release();

    // The paths (with queries) requested so far, in order.
    QStringList requestedPaths() const { return m_requested; }
    // The headers of the last request, lower-case names.
    QHash<QByteArray, QByteArray> lastHeaders() const { return m_lastHeaders; }

private:
    struct Answer {
        int status = 404;
        QByteArray body;
    };
    void onConnection();
    void handle(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Answer &answer);
    QByteArray listing(const QString &repository, const QString &commit, const QString &folder,
        const QMap<QString, Entry> &files) const;

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QStringList m_held;
    QList<QPair<QPointer<QTcpSocket>, QString>> m_waiting;
    QStringList m_requested;
    QHash<QByteArray, QByteArray> m_lastHeaders;
};
