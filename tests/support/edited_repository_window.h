#pragma once

// A live window (LiveRunWindow) whose project is a git repository with notes.txt ("alpha\nbeta\n")
// committed, where the real `claude` against the mock rewrites notes.txt to "alpha\ngamma\n" and
// creates new.txt ("fresh\n"). For the tests of a run's changes, in the view model and the window.
// The includer has the view-model tests' folder on its include path.

#include "edit_and_usage_fixtures.h"
#include "git/git_repository_service.h"
#include "live_run_support.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/settings/settings.h"

#include <QFile>

#include <optional>

class EditedRepositoryWindow : public LiveRunWindow
{
protected:
    // Starts the mock on the edit script (or another script file) and the window in the
    // repository, with edits allowed.
    void startInRepository(const QString &script = writeEditScript())
    {
        using namespace Qt::StringLiterals;
        ASSERT_NO_FATAL_FAILURE(startWindow({ u"--scenario"_s, u"script"_s, u"--script"_s, script }));
        ASSERT_NO_FATAL_FAILURE(write(u"notes.txt"_s, "alpha\nbeta\n"));
        git({ u"init"_s, u"-q"_s });
        git({ u"add"_s, u"."_s });
        git({ u"commit"_s, u"-qm"_s, u"notes"_s });
        m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::Auto);
        // The window's git read the folder before it was a repository: it reads it again.
        m_vm->sourceControl().refreshGitState();
    }

    void write(const QString &name, const QByteArray &contents)
    {
        QFile file(m_project + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    QByteArray read(const QString &name) const
    {
        QFile file(m_project + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Runs git in the repository (as a throwaway identity) and returns its output.
    QString git(const QStringList &arguments) const
    {
        using namespace Qt::StringLiterals;
        const auto result = GitRepositoryService::runGit(
            QStringList{ u"-C"_s, m_project, u"-c"_s, u"user.email=t@example.invalid"_s, u"-c"_s, u"user.name=T"_s }
            + arguments);
        EXPECT_TRUE(result && result->exitStatus == 0) << arguments.join(u' ').toStdString();
        return result ? result->output : QString();
    }

    // Sends the edit (with this prompt) and returns the finished run's record (with its final ref)
    // as the window shows it.
    std::optional<AgentRunRecord> runTheEdit(const QString &prompt = QStringLiteral("Rewrite the notes"))
    {
        using namespace Qt::StringLiterals;
        send(prompt);
        if (!waitForRunsToEnd())
            return std::nullopt;
        std::optional<AgentRunRecord> shown;
        waitUntil(
            [&] {
                for (const ChatMessage &message : m_vm->messagesFeature().list())
                    if (const AgentRunRecord *run = message.agentRun(); run && run->diffFinalRef)
                        shown = *run;
                return shown.has_value();
            },
            std::chrono::seconds(60));
        return shown;
    }
};
