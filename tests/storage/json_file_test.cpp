#include "storage/json_file.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString scratchPath(const QString &relative)
{
    return TestEnvironment::scratchHome() + u'/' + relative;
}

QStringList asideFiles(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().entryList({ info.fileName() + u".corrupt-*"_s }, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST(JsonFile, MissingFileIsNoObject)
{
    const auto content = JsonFile::read(scratchPath(u"none/state.json"_s));
    ASSERT_TRUE(content);
    EXPECT_FALSE(*content);
}

TEST(JsonFile, WriteMakesFoldersSortsKeysAndReadsBack)
{
    const QString path = scratchPath(u"a/b/state.json"_s);
    const QJsonObject object{ { "zeta"_L1, 1 }, { "Alpha"_L1, true }, { "alpha"_L1, QJsonObject() },
        { "list"_L1, QJsonArray{} } };
    ASSERT_TRUE(JsonFile::write(path, object));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
        "{\n    \"Alpha\": true,\n    \"alpha\": {\n    },\n    \"list\": [\n    ],\n"
        "    \"zeta\": 1\n}\n");
    const auto readBack = JsonFile::read(path);
    ASSERT_TRUE(readBack);
    EXPECT_EQ(*readBack, std::optional(object));
}

TEST(JsonFile, UnusableFilesAreMovedAsideBeforeAnyWrite)
{
    const struct {
        const char *content;
        JsonFileFailure::Kind kind;
    } cases[] = {
        { "{\"threads\": {", JsonFileFailure::Kind::NotJsonObject },
        { "[1, 2]", JsonFileFailure::Kind::NotJsonObject },
        { "", JsonFileFailure::Kind::NotJsonObject },
    };
    for (const auto &c : cases) {
        const QString path = TestEnvironment::writeFile(scratchPath(u"data/state.json"_s), c.content);
        const auto content = JsonFile::read(path);
        ASSERT_FALSE(content) << c.content;
        EXPECT_EQ(content.error().kind, c.kind);
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_FALSE(content.error().movedAsidePath.isEmpty());
        QFile aside(content.error().movedAsidePath);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), QByteArray(c.content));
        EXPECT_TRUE(userMessage(content.error()).contains(QFileInfo(aside).fileName()));
    }
    EXPECT_EQ(asideFiles(scratchPath(u"data/state.json"_s)).size(), 3) << "each kept under its own name";
}

TEST(JsonFile, UnreadableFileIsMovedAside)
{
    // A folder in the file's place cannot be read by anyone; a file without read permission cannot be
    // read by anyone but root.
    const QString folder = scratchPath(u"folder/state.json"_s);
    QDir().mkpath(folder);
    QList<QString> paths{ folder };
    if (geteuid() != 0) {
        const QString path = TestEnvironment::writeFile(scratchPath(u"denied/state.json"_s), "{}");
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        paths.append(path);
    }
    for (const QString &path : paths) {
        const auto content = JsonFile::read(path);
        ASSERT_FALSE(content) << path.toStdString();
        EXPECT_EQ(content.error().kind, JsonFileFailure::Kind::Unreadable) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_EQ(asideFiles(path).size(), 1) << path.toStdString();
    }
}

TEST(JsonFile, FailedWriteLeavesThePreviousFile)
{
    const QString blocker = TestEnvironment::writeFile(scratchPath(u"blocker"_s), "x");
    const auto written = JsonFile::write(blocker + u"/state.json"_s, QJsonObject{ { "a"_L1, 1 } });
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, JsonFileFailure::Kind::Unwritable);

    const QString path = TestEnvironment::writeFile(scratchPath(u"ro/state.json"_s), "{\"old\": 1}");
    if (geteuid() != 0) {
        QFile::setPermissions(QFileInfo(path).absolutePath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(JsonFile::write(path, QJsonObject{ { "new"_L1, 1 } }));
        QFile::setPermissions(
            QFileInfo(path).absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const auto kept = JsonFile::read(path);
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, std::optional(QJsonObject{ { "old"_L1, 1 } }));
    }
}
