#include "agents/codex/codex_thread_title.h"
#include "fake_codex.h"
#include "peers_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;

namespace {

// A fake `codex` that records its arguments and working folder, then runs `answer` with the answer
// file's path as $FILE (the argument after --output-last-message). The temporary folder is the
// test's own, so answer files of tests running beside it are not counted as left behind.
class CodexTitle : public testing::Test
{
protected:
    QString bin = TestEnvironment::scratchHome() + u"/bin"_s;
    QString record = TestEnvironment::scratchHome() + u"/arguments"_s;
    QString temporary = TestEnvironment::scratchHome() + u"/tmp"_s;

    CodexTitle()
    {
        QDir().mkpath(temporary);
        qputenv("TMPDIR", temporary.toLocal8Bit());
    }
    ~CodexTitle() override { qunsetenv("TMPDIR"); }

    void writeCodex(const QByteArray &answer)
    {
        writeFakeCodex(bin,
            "if [ \"$1\" = --version ]; then echo codex-cli 0.0.0; exit 0; fi\n"
            "printf '%s\\n--\\n' \"$(pwd -P)\" > '"
                + record.toUtf8()
                + "'\n"
                  "for a in \"$@\"; do printf '%s\\n--\\n' \"$a\" >> '"
                + record.toUtf8()
                + "'; done\n"
                  "tr '\\0' '\\n' < /proc/$$/cmdline > '"
                + record.toUtf8() + ".cmdline'\ncat > '" + record.toUtf8()
                + ".stdin'\n"
                  "while [ \"$1\" != --output-last-message ]; do shift; done\nFILE=\"$2\"\n"
                + answer);
    }
    QStringList recorded() const
    {
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u"\n--\n"_s, Qt::SkipEmptyParts);
    }
};

QString contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList leftAnswerFiles()
{
    return QDir(QDir::tempPath()).entryList({ u"corvane-thread-title-*"_s });
}

} // namespace

TEST_F(CodexTitle, AsksCodexExecAndCleansTheLastMessage)
{
    writeCodex("printf 'Sure:\\n\"Fix Login Redirect.\"\\n' > \"$FILE\"\n");
    const QString project = TestEnvironment::scratchHome() + u"/Payments"_s;
    QDir().mkpath(project);
    const QString message = u"  "_s + QString(4998, u'm');
    EXPECT_EQ(generateThreadTitle(message, u"gpt-5.5"_s, project, scratchLocation(bin)), u"Fix Login Redirect"_s);

    const QStringList arguments = recorded();
    ASSERT_EQ(arguments.size(), 13); // the working folder, then the twelve arguments
    EXPECT_EQ(arguments[0].trimmed(), QDir(project).canonicalPath());
    EXPECT_EQ(arguments.mid(1, 9),
        QStringList({ u"exec"_s, u"--ephemeral"_s, u"--ignore-user-config"_s, u"--ignore-rules"_s,
            u"--skip-git-repo-check"_s, u"--sandbox"_s, u"read-only"_s, u"--model"_s, u"gpt-5.5"_s }));
    EXPECT_EQ(arguments[10], u"--output-last-message"_s);
    EXPECT_TRUE(QFileInfo(arguments[11]).fileName().startsWith(u"corvane-thread-title-"_s));
    EXPECT_EQ(arguments[12], u"-"_s) << "the prompt is read from standard input";
    EXPECT_TRUE(contentOf(record + u".stdin"_s)
                    .endsWith(u"\n<opening_message>\n"_s + QString(1998, u'm') + u"\n</opening_message>"_s))
        << "the first 2000 characters, trimmed";
    // What any local user can read of the running child (ps): nothing of the message.
    const QString commandLine = contentOf(record + u".cmdline"_s);
    EXPECT_TRUE(commandLine.contains(u"--output-last-message"_s)) << commandLine.toStdString();
    EXPECT_FALSE(commandLine.contains(u"mmmm"_s)) << commandLine.toStdString();
    EXPECT_TRUE(leftAnswerFiles().isEmpty());
}

TEST_F(CodexTitle, EveryFailureGivesNoTitleAndLeavesNoFile)
{
    struct Case {
        const char *name;
        QByteArray answer;
    };
    const QList<Case> cases{
        { "NonZeroExit", "echo Good Title > \"$FILE\"\nexit 3\n" },
        { "NoAnswerFile", "exit 0\n" },
        { "NoTitleInTheAnswer", "echo 'one two three four five six seven eight nine' > \"$FILE\"\n" },
    };
    for (const Case &test : cases) {
        writeCodex(test.answer);
        EXPECT_FALSE(generateThreadTitle(u"hello"_s, u"gpt-5.5"_s, u"/no/such/folder"_s, scratchLocation(bin)))
            << test.name;
        EXPECT_EQ(recorded().value(0).trimmed(), QDir::current().canonicalPath())
            << "a missing project leaves the folder";
        EXPECT_TRUE(leftAnswerFiles().isEmpty()) << test.name;
    }

    QFile::remove(record);
    EXPECT_FALSE(generateThreadTitle(u" \n\t "_s, u"gpt-5.5"_s, std::nullopt, scratchLocation(bin)));
    EXPECT_FALSE(QFile::exists(record)) << "a blank message starts nothing";
}

namespace {

// The pinned codex runs the title command as the application does: without the user's
// configuration, so it asks the public service; the mock's HTTPS proxy answers for every host. The
// temporary folder is the test's own, as above.
class CodexTitleLive : public AgentCliTest
{
protected:
    CodexTitleLive()
        : AgentCliTest(AgentCli::Codex, MockServer::Api::OpenAi)
    {
        QDir().mkpath(m_temporary);
        qputenv("TMPDIR", m_temporary.toLocal8Bit());
    }
    ~CodexTitleLive() override { qputenv("TMPDIR", m_outerTemporary); }

    LocationContext context() const
    {
        QProcessEnvironment environment = CliEnvironment::codex(m_folders, *m_mock);
        CliEnvironment::interceptHttps(environment, *m_mock);
        environment.insert(u"PATH"_s, QFileInfo(m_program).path() + u':' + environment.value(u"PATH"_s));
        return { TestEnvironment::scratchHome(), environment };
    }

private:
    const QByteArray m_outerTemporary = qgetenv("TMPDIR");
    const QString m_temporary = TestEnvironment::scratchHome() + u"/tmp"_s;
};

} // namespace

TEST_F(CodexTitleLive, TheModelsAnswerBecomesTheTitle)
{
    ASSERT_TRUE(startMock(
        { .arguments = { u"--text"_s, u"Here is a title:\n**\"Fix Login Redirect.\"**"_s }, .interceptHttps = true }));
    const QString message = u"The login page sends me back to /home after I sign in; it should go where I was."_s;
    EXPECT_EQ(generateThreadTitle(message, u"gpt-5.5"_s, m_work, context()), u"Fix Login Redirect"_s);

    QList<QJsonObject> modelRequests;
    for (const QJsonObject &request : m_mock->requests()) {
        if (request.value("method"_L1) == u"POST"_s && request.value("path"_L1) == u"/v1/responses"_s)
            modelRequests.append(request.value("body"_L1).toObject());
    }
    ASSERT_EQ(modelRequests.size(), 1);
    EXPECT_EQ(modelRequests[0].value("model"_L1).toString(), u"gpt-5.5"_s);
    EXPECT_TRUE(modelRequests[0]
                    .value("prompt_head"_L1)
                    .toString()
                    .endsWith(u"<opening_message>\n"_s + message + u"\n</opening_message>"_s));
    EXPECT_TRUE(leftAnswerFiles().isEmpty());
}
