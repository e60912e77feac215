#include "platform/app_paths.h"
#include "storage/attachment_file_store.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using AttachmentFileStore::AttachmentFileStoreError;

namespace {

QString writeFile(const QString &name, const QByteArray &content)
{
    const QString path = TestEnvironment::scratchHome() + u"/picked/"_s + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

QStringList storeFolders()
{
    return QDir(AppPaths::dataPath(u"Attachments"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every preservation makes a copy of its own in a fresh UUID folder, under the source's name;
// the copy outlives the source.
TEST(AttachmentFileStore, PreservesEachPickAsACopyOfItsOwn)
{
    const QString source = writeFile(u"notes.txt"_s, "remember the milk\n");
    ASSERT_FALSE(source.isEmpty());
    const auto first = AttachmentFileStore::preserveAttachment(QUrl::fromLocalFile(source));
    const auto second = AttachmentFileStore::preserveAttachment(QUrl::fromLocalFile(source));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    const QRegularExpression layout(
        u"/Attachments/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/notes\\.txt$"_s);
    EXPECT_TRUE(layout.match(*first).hasMatch()) << first->toStdString();
    ASSERT_TRUE(QFile::remove(source));
    EXPECT_EQ(contentOf(*first), "remember the milk\n");
    EXPECT_EQ(storeFolders().size(), 2);

    // A file of the store is its own copy.
    const auto again = AttachmentFileStore::preserveAttachment(QUrl::fromLocalFile(*first));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(storeFolders().size(), 2);
}

// What cannot be copied is refused before anything is created: a folder, a missing file, a web
// address, and a FIFO (a copy of it would wait for a writer for ever).
TEST(AttachmentFileStore, RefusesWhatIsNoRegularLocalFile)
{
    const QString folder = TestEnvironment::scratchHome() + u"/picked/folder"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = TestEnvironment::scratchHome() + u"/picked/pipe"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::pair<QUrl, AttachmentFileStoreError> cases[] = {
        { QUrl::fromLocalFile(folder), AttachmentFileStoreError::SourceUnavailable },
        { QUrl::fromLocalFile(folder + u"/missing.png"_s), AttachmentFileStoreError::SourceUnavailable },
        { QUrl(u"https://example.com/a.png"_s), AttachmentFileStoreError::NotAFileURL },
        { QUrl::fromLocalFile(fifo), AttachmentFileStoreError::SourceUnavailable },
    };
    for (const auto &[url, error] : cases) {
        const auto preserved = AttachmentFileStore::preserveAttachment(url);
        ASSERT_FALSE(preserved) << url.toString().toStdString();
        EXPECT_EQ(preserved.error(), error) << url.toString().toStdString();
    }
    EXPECT_TRUE(storeFolders().isEmpty());
}

// Stored names are safe: separators and control or format characters become "-", at most 255
// bytes, a fallback for nothing, "." and "..".
TEST(AttachmentFileStore, NamesAreSanitised)
{
    const QString fallback = u"Attachment"_s;
    EXPECT_EQ(AttachmentFileStore::sanitizedFileName(u"  a/b:c  "_s, fallback), u"a-b-c"_s);
    EXPECT_EQ(AttachmentFileStore::sanitizedFileName(u"a//b"_s, fallback), u"a--b"_s);
    EXPECT_EQ(AttachmentFileStore::sanitizedFileName(u"bill\u202Etxt.exe"_s, fallback), u"bill-txt.exe"_s);
    EXPECT_EQ(AttachmentFileStore::sanitizedFileName(u"tab\there\u0007"_s, fallback), u"tab-here-"_s);
    EXPECT_EQ(AttachmentFileStore::sanitizedFileName(QString(200, u'x'), fallback), QString(200, u'x'));
    EXPECT_EQ(AttachmentFileStore::sanitizedFileName(QString(300, u'x'), fallback), QString(255, u'x'));
    // Characters as a person sees them: an accented letter made of two scalars (three bytes) counts
    // once, and is never cut in two when the bytes run out.
    const QString accented = u"e\u0301"_s;
    EXPECT_EQ(AttachmentFileStore::sanitizedFileName(accented.repeated(80), fallback), accented.repeated(80));
    EXPECT_EQ(AttachmentFileStore::sanitizedFileName(accented.repeated(200), fallback), accented.repeated(85));
    for (const QString &name : { QString(), u"   "_s, u"."_s, u".."_s })
        EXPECT_EQ(AttachmentFileStore::sanitizedFileName(name, fallback), fallback) << name.toStdString();

    EXPECT_EQ(AttachmentFileStore::attachmentFileName(u"/tmp/x/report:v2.pdf"_s), u"report-v2.pdf"_s);
    EXPECT_EQ(AttachmentFileStore::attachmentFileName(u"/tmp/x/line\nbreak.txt"_s), u"line-break.txt"_s);
    EXPECT_EQ(AttachmentFileStore::attachmentFileName(u"/tmp/x/ "_s), u"Attachment"_s);
}

// However long the name, in one-byte or in wider characters, the copy's name keeps its extension
// and fits the file system's 255 bytes.
TEST(AttachmentFileStore, EveryNameLengthKeepsItsExtension)
{
    for (const QString &character : { u"x"_s, u"\u00e9"_s, u"\u6587"_s, u"e\u0301"_s }) {
        for (int length = 1; length <= 300; ++length) {
            const QString name
                = AttachmentFileStore::attachmentFileName(u"/tmp/x/"_s + character.repeated(length) + u".pdf"_s);
            ASSERT_TRUE(name.endsWith(u".pdf"_s)) << length << " " << name.toStdString();
            ASSERT_LE(name.toUtf8().size(), 255) << length;
            ASSERT_GT(name.size(), 4) << length;
        }
    }
}

// A name with a line break inside is stored under its sanitised name.
TEST(AttachmentFileStore, CopiesUnderTheSanitisedName)
{
    const QString source = writeFile(u"two\nlines.md"_s, "# t\n");
    ASSERT_FALSE(source.isEmpty());
    const auto copy = AttachmentFileStore::preserveAttachment(QUrl::fromLocalFile(source));
    ASSERT_TRUE(copy);
    EXPECT_EQ(QFileInfo(*copy).fileName(), u"two-lines.md"_s);
    EXPECT_EQ(contentOf(*copy), "# t\n");
}

// The copy is the user's alone whatever the source allows, and a name of many multi-byte
// characters still makes a file: it is cut to the file system's 255 bytes, the extension kept.
TEST(AttachmentFileStore, CopiesArePrivateAndLongNamesFitTheFileSystem)
{
    const QString longName = QString(u'\u6587').repeated(150) + u".png"_s;
    const QString source = writeFile(u"wide.png"_s, "image bytes");
    ASSERT_FALSE(source.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::Permissions(0x6644)));
    const QString renamed = QFileInfo(source).absolutePath() + u'/' + longName.left(80) + u".png"_s;
    ASSERT_TRUE(QFile::rename(source, renamed));

    const auto copy = AttachmentFileStore::preserveAttachment(QUrl::fromLocalFile(renamed));
    ASSERT_TRUE(copy) << AttachmentFileStore::userMessage(copy.error()).toStdString();
    EXPECT_TRUE(QFileInfo(*copy).fileName().endsWith(u".png"_s));
    EXPECT_EQ(contentOf(*copy), "image bytes");
    struct stat status {
    };
    ASSERT_EQ(::stat(QFile::encodeName(*copy).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(*copy).absolutePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    const QString tooLong = QString(u'\u6587').repeated(150) + u".md"_s;
    EXPECT_EQ(
        AttachmentFileStore::sanitizedFileName(tooLong, u"Attachment"_s), QString(u'\u6587').repeated(84) + u".md"_s);
}
