#pragma once

// A small `claude` stand-in for the runner's tests: a shell script that answers the help and
// prompt-tool probes, keeps the arguments of every other invocation (and a copy of the MCP
// configuration file it was given), and then behaves as its case says: succeed, or turn down
// exactly one flag the way an older CLI does.

#include "agents/claude/claude_cli_location.h"
#include "qt_test_printers.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class FakeClaude
{
public:
    enum class Behaviour {
        Succeeds,
        RejectsPartialMessages, // unknown option --include-partial-messages
        RejectsStreamJson, // --output-format stream-json unsupported
        RejectsBridge, // the bridge's MCP server cannot be started: no output at all
        RejectsBridgeAndPartialMessages,
        ThinkingSignatureOnResume, // a resumed session fails on the reasoning of its earlier turns
        NotLoggedIn, // an error result that says so
        ExitsWithStatus2, // no output
        HelpFails, // `--help` exits 1
        HelpWaitsForRelease, // `--help` answers once release() is called
        PromptToolUnknown, // `--permission-prompt-tool ... --version` is an unknown option
        RejectsPartialMessagesSlowly, // turns the flag down, then takes 30 s to exit
        DiesMidAnswer, // streams half an answer, then SIGKILL
        Exits3MidAnswer, // streams half an answer, then exits 3 without a word
        InvalidUtf8Answer, // an answer with a byte that is not UTF-8
    };

    // The script at <scratch home>/<name>/bin/claude and its log folder beside it.
    explicit FakeClaude(Behaviour behaviour, const QString &name = QStringLiteral("fake-claude"))
        : m_folder(TestEnvironment::scratchHome() + u'/' + name + QStringLiteral("/bin"))
        , m_log(TestEnvironment::scratchHome() + u'/' + name + QStringLiteral("/log"))
    {
        QDir().mkpath(m_log);
        const QString help = TestEnvironment::fixturePath(QStringLiteral("claude-cli/help.txt"));
        QString script = QString::fromUtf8(TestEnvironment::readFixture(QStringLiteral("claude-cli/fake-claude.sh")));
        script.replace(QStringLiteral("@LOG@"), m_log)
            .replace(QStringLiteral("@HELP@"), help)
            .replace(QStringLiteral("@BEHAVIOUR@"), behaviourName(behaviour));
        const QString path = TestEnvironment::writeFile(executable(), script.toUtf8());
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString executable() const { return m_folder + QStringLiteral("/claude"); }

    // Where the run looks for `claude`: only in the script's folder and the system's.
    ClaudeCLIService::LocationContext location() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), m_folder + QStringLiteral(":/usr/bin:/bin"));
        return { TestEnvironment::scratchHome(), environment };
    }

    // The arguments of every invocation but the probes, in order.
    QList<QStringList> attempts() const
    {
        QList<QStringList> all;
        for (int n = 0;; ++n) {
            QFile file(attemptFile(n, QStringLiteral(".args")));
            if (!file.open(QIODevice::ReadOnly))
                return all;
            QStringList arguments;
            for (const QByteArray &argument : file.readAll().split('\0'))
                arguments.append(QString::fromUtf8(argument));
            arguments.removeLast(); // after the last NUL
            all.append(arguments);
        }
    }

    // What attempt n read from its standard input.
    QByteArray standardInput(int n) const
    {
        QFile file(attemptFile(n, QStringLiteral(".stdin")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The MCP configuration as attempt n read it; empty when it was given none.
    QJsonObject mcpConfig(int n) const
    {
        QFile file(attemptFile(n, QStringLiteral(".mcp.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QByteArray mcpConfigBytes(int n) const
    {
        QFile file(attemptFile(n, QStringLiteral(".mcp.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // "help" and "version", one per probe the script answered.
    // Lets a waiting `--help` answer.
    void release() const { TestEnvironment::writeFile(m_log + QStringLiteral("/release"), {}); }

    QStringList probes() const
    {
        QFile file(m_log + QStringLiteral("/probes"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString attemptFile(int n, const QString &suffix) const
    {
        return m_log + u'/' + QString::number(n).rightJustified(2, u'0') + suffix;
    }

    static QString behaviourName(Behaviour behaviour)
    {
        switch (behaviour) {
        case Behaviour::Succeeds:
            return QStringLiteral("succeeds");
        case Behaviour::RejectsPartialMessages:
            return QStringLiteral("rejects-partial");
        case Behaviour::RejectsStreamJson:
            return QStringLiteral("rejects-stream-json");
        case Behaviour::RejectsBridge:
            return QStringLiteral("rejects-bridge");
        case Behaviour::RejectsBridgeAndPartialMessages:
            return QStringLiteral("rejects-bridge rejects-partial");
        case Behaviour::ThinkingSignatureOnResume:
            return QStringLiteral("thinking-signature");
        case Behaviour::NotLoggedIn:
            return QStringLiteral("not-logged-in");
        case Behaviour::ExitsWithStatus2:
            return QStringLiteral("exit-2");
        case Behaviour::HelpFails:
            return QStringLiteral("help-fails");
        case Behaviour::HelpWaitsForRelease:
            return QStringLiteral("help-waits");
        case Behaviour::PromptToolUnknown:
            return QStringLiteral("prompt-tool-unknown");
        case Behaviour::RejectsPartialMessagesSlowly:
            return QStringLiteral("slow rejects-partial");
        case Behaviour::DiesMidAnswer:
            return QStringLiteral("dies-mid-answer");
        case Behaviour::Exits3MidAnswer:
            return QStringLiteral("exits-3-mid-answer");
        case Behaviour::InvalidUtf8Answer:
            return QStringLiteral("invalid-utf8");
        }
        return {};
    }

    QString m_folder;
    QString m_log;
};
