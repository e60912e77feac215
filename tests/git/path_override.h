#pragma once

#include "test_environment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

// Puts a folder of the test's own programs in front of the application's PATH for one scope, the
// PATH its git and gh children are found on.
class PathOverride
{
public:
    // `onlyFolder`: the folder alone, so nothing else of the machine is found.
    explicit PathOverride(const QString &folder, bool onlyFolder = false)
        : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", onlyFolder ? folder.toUtf8() : folder.toUtf8() + ':' + m_saved);
    }
    ~PathOverride() { qputenv("PATH", m_saved); }
    PathOverride(const PathOverride &) = delete;
    PathOverride &operator=(const PathOverride &) = delete;

    // A folder of the scratch home holding an executable script under `name`.
    static QString folderWithScript(const QString &folderName, const QString &name, const QByteArray &script)
    {
        const QString folder = TestEnvironment::scratchHome() + u'/' + folderName;
        const QString path = TestEnvironment::writeFile(folder + u'/' + name, script);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

    // A folder holding the machine's git and nothing else.
    static QString folderWithGitOnly()
    {
        const QString folder = TestEnvironment::scratchHome() + QStringLiteral("/git-only");
        QDir().mkpath(folder);
        QFile::link(QStandardPaths::findExecutable(QStringLiteral("git")), folder + QStringLiteral("/git"));
        return folder;
    }

private:
    QByteArray m_saved;
};
