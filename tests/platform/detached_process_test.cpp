#include "platform/detached_process.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString readWhenWritten(const QString &path)
{
    QString text;
    waitUntil([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        text = QString::fromUtf8(file.readAll());
        return text.endsWith(u'\n');
    });
    return text.trimmed();
}

} // namespace

// The program gets exactly the given arguments, environment and folder, in a session of its own,
// reading /dev/null, without the application's descriptors, and is not the application's child.
TEST(DetachedProcess, StartsTheProgramOnItsOwn)
{
    const QString folder = TestEnvironment::scratchHome() + u"/detached"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    int leaked[2] = { -1, -1 };
    ASSERT_EQ(::pipe(leaked), 0); // not close-on-exec
    QProcessEnvironment environment;
    environment.insert(u"ONLY"_s, u"this"_s);
    environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    const QString script = uR"(exec > report.txt
read -r input || input=none
fd=kept; [ -e /proc/$$/fd/$2 ] || fd=closed
echo "$1|$(env | grep -v '^PWD=' | sort | tr '\n' ' ')|$(pwd -P)|$$ $(cut -d' ' -f6 /proc/$$/stat)|$input|$fd")"_s;
    const auto started = DetachedProcess::start({ u"sh"_s,
        { u"-c"_s, script, u"name"_s, u"one two; $(three)"_s, QString::number(leaked[1]) }, environment, folder });
    ::close(leaked[0]);
    ::close(leaked[1]);
    ASSERT_TRUE(started) << userMessage(started.error()).toStdString();

    const QStringList fields = readWhenWritten(folder + u"/report.txt"_s).split(u'|');
    ASSERT_EQ(fields.size(), 6) << fields.join(u'|').toStdString();
    EXPECT_EQ(fields[0], u"one two; $(three)"_s);
    // The shell adds nothing but its own bookkeeping (SHLVL, the folder) to what it was given.
    EXPECT_TRUE(fields[1].startsWith(u"ONLY=this PATH=/usr/bin:/bin "_s)) << fields[1].toStdString();
    EXPECT_FALSE(fields[1].contains(u"HOME="_s)) << fields[1].toStdString();
    EXPECT_EQ(fields[2], QFileInfo(folder).canonicalFilePath());
    const QStringList ids = fields[3].split(u' ');
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[0].toLongLong(), *started);
    EXPECT_NE(ids[1].toLongLong(), qint64(::getsid(0)));
    EXPECT_EQ(fields[4], u"none"_s);
    EXPECT_EQ(fields[5], u"closed"_s);
    errno = 0;
    EXPECT_EQ(::waitpid(pid_t(*started), nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(DetachedProcess, AProgramThatCannotRunIsAnError)
{
    const QString notExecutable = TestEnvironment::scratchHome() + u"/plain.txt"_s;
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[program, error] : { std::pair{ u"corvane-no-such-program"_s, ChildProcessError::NotFound },
             std::pair{ TestEnvironment::scratchHome() + u"/missing"_s, ChildProcessError::NotFound },
             std::pair{ notExecutable, ChildProcessError::PermissionDenied } }) {
        const auto started = DetachedProcess::start({ program, {}, environment, {} });
        ASSERT_FALSE(started) << program.toStdString();
        EXPECT_EQ(started.error(), error) << program.toStdString();
    }
}
