#pragma once

// Shared by the usage tests: the folders the log reader searches, and log lines as the Claude Code
// CLI writes them.

#include "qt_test_printers.h"
#include "test_environment.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <utime.h>

// Clears the reader's search variables around each test, so that neither the developer's own nor
// another test's values leak in.
class UsageLogsTest : public testing::Test
{
protected:
    void SetUp() override { clearSearchVariables(); }
    void TearDown() override { clearSearchVariables(); }

    static void clearSearchVariables()
    {
        qunsetenv("CLAUDE_DATA_PATHS");
        qunsetenv("CLAUDE_DATA_PATH");
    }
    // A projects folder in the scratch home that the reader searches alone.
    static QString useLogRoot(const QString &relative = QStringLiteral("logs"))
    {
        const QString root = TestEnvironment::scratchHome() + u'/' + relative;
        qputenv("CLAUDE_DATA_PATH", QFile::encodeName(root));
        return root;
    }
};

// An assistant answer line with its usage, as the CLI writes it.
inline QByteArray assistantLine(const QByteArray &timestamp, const QByteArray &messageId, const QByteArray &requestId,
    qint64 input, qint64 output, qint64 cacheCreation = 0, qint64 cacheRead = 0,
    const QByteArray &model = "claude-sonnet-4-5", const QByteArray &cwd = "/work/app")
{
    return R"({"parentUuid":null,"isSidechain":false,"type":"assistant","message":{"id":")" + messageId
        + R"(","type":"message","role":"assistant","model":")" + model
        + R"(","content":[{"type":"text","text":"done"}],"usage":{"input_tokens":)" + QByteArray::number(input)
        + R"(,"cache_creation_input_tokens":)" + QByteArray::number(cacheCreation) + R"(,"cache_read_input_tokens":)"
        + QByteArray::number(cacheRead) + R"(,"output_tokens":)" + QByteArray::number(output) + R"(}},"requestId":")"
        + requestId + R"(","timestamp":")" + timestamp + R"(","cwd":")" + cwd + R"("})";
}

// Sets a file's modification time.
inline void setModified(const QString &path, const QDateTime &time)
{
    const struct utimbuf times {
        time.toSecsSinceEpoch(), time.toSecsSinceEpoch()
    };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

inline QDateTime utc(const char *iso)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    return time.toUTC();
}
