#include "platform/app_paths.h"
#include "storage/interrupted_saves.h"
#include "test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString writeAged(const QString &path, qint64 ageSeconds)
{
    TestEnvironment::writeFile(path, "{\"partial");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    return path;
}

QStringList names(const QString &folder)
{
    QStringList entries = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    entries.sort();
    return entries;
}

} // namespace

TEST(InterruptedSaves, OnlyStaleTemporariesOfOurStoresAreRemoved)
{
    const QString data = AppPaths::dataDirectory();
    const QString runs = AppPaths::dataPath(u"agent-runs"_s);
    writeAged(data + u"/thread-metadata.json"_s, 3600);
    writeAged(data + u"/thread-metadata.json.aB3dE9"_s, 3600);
    writeAged(data + u"/thread-summary-cache.json.Q1w2E3"_s, 3600);
    writeAged(data + u"/thread-metadata.json.Zz9Yy8"_s, 0); // a save in progress in another process
    writeAged(data + u"/thread-metadata.json.corrupt-20260101T000000Z"_s, 3600);
    writeAged(data + u"/notes.txt.aB3dE9"_s, 3600);
    writeAged(runs + u"/S1.json.x7Y8z9"_s, 3600);
    writeAged(runs + u"/S1.json"_s, 3600);
    const QString elsewhere = writeAged(TestEnvironment::scratchHome() + u"/mine.json.aB3dE9"_s, 3600);
    ASSERT_TRUE(QFile::link(elsewhere, data + u"/link.json.aB3dE9"_s));

    EXPECT_EQ(InterruptedSaves::sweepStores(), 3);
    EXPECT_EQ(names(data),
        (QStringList{ u"link.json.aB3dE9"_s, u"notes.txt.aB3dE9"_s, u"thread-metadata.json"_s,
            u"thread-metadata.json.Zz9Yy8"_s, u"thread-metadata.json.corrupt-20260101T000000Z"_s }));
    EXPECT_EQ(names(runs), QStringList{ u"S1.json"_s });
    EXPECT_TRUE(QFile::exists(elsewhere));
}
