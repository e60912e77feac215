#include "drop_test_support.h"
#include "storage/dropped_file_store.h"
#include "test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

using namespace Qt::StringLiterals;

namespace {

class DroppedFiles : public testing::Test
{
protected:
    QString file(const QString &name, const QByteArray &content = "content")
    {
        return TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/files/"_s + name, content);
    }

    ScratchTemporaryFolder temporaryFolder;
    const QString tmp = temporaryFolder.path();
    const QDateTime now{ QDate(2026, 12, 15), QTime(6, 45, 12), Qt::UTC };
};

} // namespace

TEST_F(DroppedFiles, FilesFromAFileManagerAreTakenAsTheyAreInTheirOrder)
{
    const QString a = file(u"notes.md"_s);
    const QString b = file(u"photo one.png"_s, imageBytes("PNG"));
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(a), QUrl::fromLocalFile(u"/no/such/file"_s), QUrl(u"https://example.com/x"_s),
        QUrl::fromLocalFile(b) });
    mime.setData(u"image/png"_s, imageBytes("PNG"));

    EXPECT_TRUE(DroppedFileStore::canAcceptDrop(&mime));
    const auto received = DroppedFileStore::receiveDroppedFiles(&mime, now);
    // The image data beside the files is not used.
    EXPECT_EQ(received.urls, (QList<QUrl>{ QUrl::fromLocalFile(a), QUrl::fromLocalFile(b) }));
    EXPECT_TRUE(received.problems.isEmpty());
    EXPECT_FALSE(QDir(tmp + u"/CorvaneDrops"_s).exists());
}

TEST_F(DroppedFiles, FoldersAndFilesThatCannotBeReadAreReportedNotTaken)
{
    const QString folder = TestEnvironment::scratchHome() + u"/files/project"_s;
    QDir().mkpath(folder);
    const QString fifo = TestEnvironment::scratchHome() + u"/files/pipe"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString readable = file(u"a.txt"_s);

    QMimeData onlyFolder;
    onlyFolder.setUrls({ QUrl::fromLocalFile(folder) });
    EXPECT_TRUE(DroppedFileStore::canAcceptDrop(&onlyFolder));
    EXPECT_EQ(DroppedFileStore::receiveDroppedFiles(&onlyFolder, now),
        (DroppedFileStore::ReceivedDrop{ {}, { u"Could not attach project: folders cannot be attached"_s } }));

    QMimeData mixed;
    mixed.setUrls({ QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(readable) });
    EXPECT_EQ(DroppedFileStore::receiveDroppedFiles(&mixed, now),
        (DroppedFileStore::ReceivedDrop{ { QUrl::fromLocalFile(readable) }, { u"Could not attach pipe"_s } }));
}

TEST_F(DroppedFiles, PlainTextIsRefused)
{
    QMimeData mime;
    mime.setText(u"just words"_s);
    EXPECT_FALSE(DroppedFileStore::canAcceptDrop(&mime));
    EXPECT_EQ(DroppedFileStore::receiveDroppedFiles(&mime, now), DroppedFileStore::ReceivedDrop{});
    EXPECT_FALSE(DroppedFileStore::canAcceptDrop(nullptr));
}

struct ImageCase {
    const char *name;
    const char *type;
    QByteArray data;
    QByteArray mozURL; // empty: none
    QByteArray suggestedName; // empty: none
    QString fileName; // expected; empty: the dated name with the extension below
    QString extension;
    bool unchanged;
};

class DroppedImages : public DroppedFiles, public testing::WithParamInterface<ImageCase>
{
};

TEST_P(DroppedImages, BecomeAFileInANewDropsFolder)
{
    const ImageCase &c = GetParam();
    QMimeData mime;
    mime.setData(QString::fromLatin1(c.type), c.data);
    if (!c.mozURL.isEmpty())
        mime.setData(u"text/x-moz-url"_s, c.mozURL);
    if (!c.suggestedName.isEmpty())
        mime.setData(u"application/x-moz-file-promise-dest-filename"_s, c.suggestedName);
    ASSERT_TRUE(DroppedFileStore::canAcceptDrop(&mime));

    const auto received = DroppedFileStore::receiveDroppedFiles(&mime, now);
    ASSERT_EQ(received.urls.size(), 1);
    EXPECT_TRUE(received.problems.isEmpty());
    const QFileInfo written(received.urls.first().toLocalFile());
    EXPECT_EQ(written.dir().dirName().size(), 36);
    EXPECT_EQ(written.dir().absolutePath().section(u'/', 0, -2), tmp + u"/CorvaneDrops"_s);
    const QString expected = c.fileName.isEmpty()
        ? u"Dropped Image "_s + now.toLocalTime().toString(u"yyyy-MM-dd 'at' HH.mm.ss"_s) + u'.' + c.extension
        : c.fileName;
    EXPECT_EQ(written.fileName(), expected);
    // Private, like everything kept of a conversation.
    struct stat status {
    };
    ASSERT_EQ(::stat(QFile::encodeName(written.absoluteFilePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(written.absolutePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    QFile copy(written.absoluteFilePath());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    if (c.unchanged)
        EXPECT_EQ(bytes, c.data);
    else
        EXPECT_FALSE(QImage::fromData(bytes, "PNG").isNull());
}

INSTANTIATE_TEST_SUITE_P(Receiving, DroppedImages,
    testing::Values(ImageCase{ "PngWithBrowserTitle", "image/png", imageBytes("PNG"),
                        mozURL(u"https://example.com/cat.png"_s, u"A cat: on/the mat.png"_s), {},
                        u"A cat- on-the mat.png"_s, u"png"_s, true },
        ImageCase{ "JpegWithSuggestedName", "image/jpeg", imageBytes("JPEG"), {}, "holiday.photo.jpg",
            u"holiday.photo.jpeg"_s, u"jpeg"_s, true },
        ImageCase{ "PngWithoutName", "image/png", imageBytes("PNG"), {}, {}, {}, u"png"_s, true },
        ImageCase{ "BlankTitleFallsBackToTheDate", "image/png", imageBytes("PNG"),
            mozURL(u"https://example.com/x"_s, u"  "_s), {}, {}, u"png"_s, true },
        // A long title in a script of three-byte characters: cut to the file system's 255 bytes.
        ImageCase{ "LongTitleFitsTheFileSystem", "image/png", imageBytes("PNG"),
            mozURL(u"https://example.com/x.png"_s, QString(u'\u6587').repeated(200)), {},
            QString(u'\u6587').repeated(83) + u".png"_s, u"png"_s, true },
        ImageCase{ "TiffBecomesPng", "image/tiff", imageBytes("TIFF"), {}, {}, {}, u"png"_s, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DroppedFiles, ImageDataThatCannotBeDecodedIsReported)
{
    QMimeData mime;
    mime.setData(u"image/tiff"_s, "not an image");
    const auto received = DroppedFileStore::receiveDroppedFiles(&mime, now);
    EXPECT_TRUE(received.urls.isEmpty());
    ASSERT_EQ(received.problems.size(), 1);
    EXPECT_TRUE(received.problems.first().startsWith(u"Could not attach Dropped Image "_s));
}

TEST_F(DroppedFiles, TwoDropsOfOneNameGetTheirOwnFolders)
{
    QMimeData mime;
    mime.setData(u"image/png"_s, imageBytes("PNG"));
    const auto first = DroppedFileStore::receiveDroppedFiles(&mime, now);
    const auto second = DroppedFileStore::receiveDroppedFiles(&mime, now);
    ASSERT_EQ(first.urls.size(), 1);
    ASSERT_EQ(second.urls.size(), 1);
    EXPECT_NE(first.urls.first(), second.urls.first());
    EXPECT_EQ(QFileInfo(first.urls.first().toLocalFile()).fileName(),
        QFileInfo(second.urls.first().toLocalFile()).fileName());
    EXPECT_TRUE(QFileInfo(tmp + u"/CorvaneDrops"_s).permissions()
        == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
            | QFile::ExeUser));
}

TEST_F(DroppedFiles, DropFoldersOlderThanADayAreRemoved)
{
    const QString fresh = DroppedFileStore::dropsDirectory();
    const QString old = DroppedFileStore::dropsDirectory();
    ASSERT_FALSE(fresh.isEmpty());
    TestEnvironment::writeFile(old + u"/old.png"_s, "x");
    const time_t dayAndHourAgo = QDateTime::currentDateTimeUtc().addSecs(-25 * 3600).toSecsSinceEpoch();
    const struct utimbuf times {
        dayAndHourAgo, dayAndHourAgo
    };
    ASSERT_EQ(::utime(QFile::encodeName(old).constData(), &times), 0);

    EXPECT_EQ(DroppedFileStore::removeStaleDropFolders(QDateTime::currentDateTimeUtc()), 1);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(fresh));
}

TEST_F(DroppedFiles, ADropsFolderThatIsNotPrivateIsNotUsed)
{
    QDir().mkpath(tmp + u"/CorvaneDrops"_s);
    QFile::setPermissions(tmp + u"/CorvaneDrops"_s,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    EXPECT_TRUE(DroppedFileStore::dropsDirectory().isEmpty());
    QMimeData mime;
    mime.setData(u"image/png"_s, imageBytes("PNG"));
    const auto received = DroppedFileStore::receiveDroppedFiles(&mime, now);
    EXPECT_TRUE(received.urls.isEmpty());
    EXPECT_EQ(received.problems.size(), 1);
}
