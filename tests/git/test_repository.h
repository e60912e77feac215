#pragma once

#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <optional>

// A git repository made in the test's scratch home and driven by the real git, with an explicit
// author (in the environment of the test's own commands and in the repository's config, for the
// commits the code under test makes).
class TestRepository
{
public:
    explicit TestRepository(const QString &name = QStringLiteral("repo"), bool initialise = true)
        : m_root(TestEnvironment::scratchHome() + u'/' + name)
    {
        QDir().mkpath(m_root);
        if (!initialise)
            return;
        git({ QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main") });
        git({ QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Test") });
        git({ QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("test@example.invalid") });
    }

    QString root() const { return m_root; }
    QString path(const QString &relative) const { return m_root + u'/' + relative; }

    // Runs git in the repository and returns its standard output; fails the test unless the exit
    // code is among the accepted ones.
    QByteArray git(
        const QStringList &arguments, const QByteArray &input = {}, QList<int> acceptedExitCodes = { 0 }) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        for (const char *role : { "AUTHOR", "COMMITTER" }) {
            environment.insert(QStringLiteral("GIT_%1_NAME").arg(QLatin1StringView(role)), QStringLiteral("Test"));
            environment.insert(
                QStringLiteral("GIT_%1_EMAIL").arg(QLatin1StringView(role)), QStringLiteral("test@example.invalid"));
        }
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral("git"));
        process.setArguments(QStringList{ QStringLiteral("-C"), m_root } + arguments);
        process.start();
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(30'000);
        const QByteArray output = process.readAllStandardOutput();
        EXPECT_TRUE(process.exitStatus() == QProcess::NormalExit && acceptedExitCodes.contains(process.exitCode()))
            << arguments.join(u' ').toStdString() << ": " << process.readAllStandardError().toStdString();
        return output;
    }
    QString gitText(const QStringList &arguments) const { return QString::fromUtf8(git(arguments)).trimmed(); }

    void write(const QString &relative, const QByteArray &content) const
    {
        TestEnvironment::writeFile(path(relative), content);
    }
    std::optional<QByteArray> read(const QString &relative) const
    {
        QFile file(path(relative));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    void commitAll(const QString &message) const
    {
        git({ QStringLiteral("add"), QStringLiteral("-A") });
        git({ QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message });
    }
    QString head() const { return gitText({ QStringLiteral("rev-parse"), QStringLiteral("HEAD") }); }
    // Commits `theirs` as the file's text on a new branch "topic" and `ours` on main, then merges
    // topic into main, which stops on the conflict: the file is unmerged and holds git's markers.
    void mergeConflicting(const QString &relative, const QByteArray &ours, const QByteArray &theirs) const
    {
        git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("topic") });
        write(relative, theirs);
        commitAll(QStringLiteral("topic"));
        git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main") });
        write(relative, ours);
        commitAll(QStringLiteral("main"));
        git({ QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("topic") }, {}, { 1 });
    }
    // The index as `git ls-files --stage` lists it: a change to any entry shows.
    QByteArray index() const { return git({ QStringLiteral("ls-files"), QStringLiteral("--stage") }); }

private:
    QString m_root;
};
