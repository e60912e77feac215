#include "json/json_readers.h"
#include "platform/app_paths.h"
#include "storage/detail/codex_image_import.h"
#include "storage_test_support.h"
#include "test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;

namespace {

const QByteArray pngBytes = QByteArray::fromHex("89504e470d0a1a0a");
const QString pngDataURL = u"data:image/png;base64,"_s + QString::fromLatin1(pngBytes.toBase64());

QString storeRoot()
{
    return AppPaths::dataPath(u"Attachments/Codex"_s);
}

QJsonObject toolOutput(const QJsonValue &output)
{
    return { { "type"_L1, "function_call_output"_L1 }, { "call_id"_L1, "call_1"_L1 }, { "output"_L1, output } };
}

QJsonObject image(const QString &url, const QString &name = QString())
{
    QJsonObject item{ { "type"_L1, "input_image"_L1 }, { "image_url"_L1, url } };
    if (!name.isEmpty())
        item.insert("filename"_L1, name);
    return item;
}

// The images of a payload given as JSON text, parsed from its bytes as the rollout reader does.
QStringList importGeneratedFromText(QByteArrayView json, const QString &sessionID, const QString &itemKey)
{
    JsonAccess::SimdParser parser;
    const auto payload = parser.parse(json);
    if (!payload)
        return { u"(not JSON)"_s };
    return importGeneratedImages(*payload, sessionID, itemKey);
}

QStringList importGenerated(const QJsonObject &payload, const QString &sessionID, const QString &itemKey)
{
    return importGeneratedFromText(QJsonDocument(payload).toJson(QJsonDocument::Compact), sessionID, itemKey);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under the scratch home, as paths relative to it.
QStringList filesUnderHome()
{
    QStringList files;
    QDirIterator it(TestEnvironment::scratchHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(TestEnvironment::scratchHome()).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

TEST(CodexImageImport, GeneratedDataImageIsStoredOnceAndFoundAgain)
{
    const QJsonObject payload = toolOutput(QJsonArray{ QJsonObject{ { "content"_L1, QJsonArray{ image(pngDataURL) } } },
        image(u"https://example.invalid/remote.png"_s) });
    const QStringList paths = importGenerated(payload, u"thread-1"_s, u"call_1"_s);
    ASSERT_EQ(paths,
        (QStringList{ storeRoot() + u"/thread-1/call_1/0/Image 1.png"_s, u"https://example.invalid/remote.png"_s }));
    EXPECT_EQ(contentOf(paths[0]), pngBytes);

    // A stored file is reused as it is.
    QFile file(paths[0]);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    EXPECT_EQ(importGenerated(payload, u"thread-1"_s, u"call_1"_s), paths);
    EXPECT_EQ(contentOf(paths[0]), "kept");
}

TEST(CodexImageImport, NamesFromTheTranscriptStayInsideTheStore)
{
    const QJsonObject payload = toolOutput(QJsonArray{ image(pngDataURL, u"../../../../evil.png"_s) });
    const QStringList paths = importGenerated(payload, u"../../.."_s, u".."_s);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(paths[0].startsWith(storeRoot() + u'/')) << paths[0].toStdString();
    EXPECT_FALSE(paths[0].contains(u"/../"_s));
    EXPECT_TRUE(paths[0].endsWith(u"/evil.png"_s));
    EXPECT_EQ(filesUnderHome(), QStringList{ QDir(TestEnvironment::scratchHome()).relativeFilePath(paths[0]) });
}

TEST(CodexImageImport, SafeStoreComponents)
{
    EXPECT_EQ(safeStoreComponent(u"01a27d39-4d60-7d41-8aad-98f82f83bc27"_s, u"Thread"_s),
        u"01a27d39-4d60-7d41-8aad-98f82f83bc27"_s);
    EXPECT_EQ(safeStoreComponent(u"  call_AbC.1  "_s, u"Message"_s), u"call_AbC.1"_s);
    EXPECT_EQ(safeStoreComponent(u"   "_s, u"Message"_s), u"Message"_s);
    for (const QString &name : { u"."_s, u".."_s, u"..."_s, u"a/b"_s, u"a:b"_s, u"../x"_s, u"caf\u00e9"_s,
             u"2026-01-31T09:00:00.000Z"_s, QString(300, u'a') }) {
        const QString safe = safeStoreComponent(name, u"Message"_s);
        EXPECT_TRUE(QRegularExpression(u"^[A-Za-z0-9._-]{1,120}$"_s).match(safe).hasMatch()) << safe.toStdString();
        EXPECT_NE(safe, u"."_s);
        EXPECT_NE(safe, u".."_s);
        EXPECT_FALSE(safe.startsWith(u"..-"_s) && safe.size() == 2);
    }
    EXPECT_TRUE(safeStoreComponent(u".."_s, u"Message"_s).startsWith(u"Message-"_s));
    // Names that clean up alike still get folders of their own.
    EXPECT_NE(safeStoreComponent(u"a/b"_s, u"M"_s), safeStoreComponent(u"a:b"_s, u"M"_s));
    EXPECT_NE(safeStoreComponent(u"a/b"_s, u"M"_s), safeStoreComponent(u"a-b"_s, u"M"_s));
}

TEST(CodexImageImport, OversizedOrBrokenImagesAreLeftOut)
{
    const QByteArray huge = R"({"type":"function_call_output","output":[{"type":"input_image","image_url":")"
                            "data:image/png;base64,"
        + QByteArray(maxImportedImageBytes / 3 * 4 + 400, 'A') + R"("}]})";
    EXPECT_TRUE(importGeneratedFromText(huge, u"T"_s, u"big"_s).isEmpty());
    EXPECT_TRUE(
        importGenerated(toolOutput(QJsonArray{ image(u"data:image/png;base64,!!!!"_s) }), u"T"_s, u"bad"_s).isEmpty());
    EXPECT_TRUE(
        importGenerated(toolOutput(QJsonArray{ image(u"data:image/png,rawbytes"_s) }), u"T"_s, u"raw"_s).isEmpty());
    EXPECT_EQ(filesUnderHome(), QStringList{});
}

TEST(CodexImageImport, FileURLsAreOnlyReferredTo)
{
    const QString existing = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/pics/my shot.png"_s, "own");
    const QJsonObject payload = toolOutput(QJsonArray{ image(u"file://"_s + existing),
        QJsonObject{ { "image_url"_L1, QJsonObject{ { "url"_L1, u"file:///w/./b.png"_s } } } } });
    EXPECT_EQ(importGenerated(payload, u"T"_s, u"K"_s), (QStringList{ existing, u"/w/b.png"_s }));
    EXPECT_EQ(contentOf(existing), "own");
    EXPECT_EQ(filesUnderHome(), QStringList{ u"pics/my shot.png"_s });
    EXPECT_TRUE(importGenerated({ { "type"_L1, "function_call_output"_L1 } }, u"T"_s, u"K"_s).isEmpty());
}

TEST(CodexImageImport, EmbeddedImagesPairWithThePathsThePromptNames)
{
    const QString prompt = u"# Files mentioned by the user:\n\n## shot.png: /w/shot.png\n## notes: /w/notes.md\n"
                           "<image path=\"/w/second.jpg\"></image>\n## My request for Codex:\nlook"_s;
    const QJsonObject payload{ { "type"_L1, "message"_L1 }, { "role"_L1, "user"_L1 },
        { "content"_L1,
            QJsonArray{ QJsonObject{ { "type"_L1, "input_text"_L1 }, { "text"_L1, prompt } }, image(pngDataURL) } } };
    const QStringList paths = importEmbeddedImages(payload, prompt, u"T"_s, u"msg_1"_s);
    EXPECT_EQ(paths, (QStringList{ storeRoot() + u"/T/msg_1/0/shot.png"_s, u"/w/second.jpg"_s, u"/w/notes.md"_s }));
    EXPECT_EQ(contentOf(paths[0]), pngBytes);

    // Without input images, or without a content list, the named paths alone.
    const QJsonObject textOnly{ { "content"_L1, QJsonArray{ QJsonObject{ { "type"_L1, "input_text"_L1 } } } } };
    EXPECT_EQ(importEmbeddedImages(textOnly, prompt, u"T"_s, u"m2"_s),
        (QStringList{ u"/w/shot.png"_s, u"/w/notes.md"_s, u"/w/second.jpg"_s }));
    EXPECT_EQ(importEmbeddedImages({}, prompt, u"T"_s, u"m3"_s),
        (QStringList{ u"/w/shot.png"_s, u"/w/notes.md"_s, u"/w/second.jpg"_s }));

    // A failed image falls back to its paired path; a web address stays an address.
    const QJsonObject broken{ { "content"_L1,
        QJsonArray{ image(u"data:image/png;base64,"_s), image(u"https://example.invalid/b.jpg"_s) } } };
    EXPECT_EQ(importEmbeddedImages(broken, prompt, u"T"_s, u"m4"_s),
        (QStringList{ u"/w/shot.png"_s, u"https://example.invalid/b.jpg"_s, u"/w/notes.md"_s }));
}

TEST(CodexImageImport, FilePathsNamedInAPrompt)
{
    const QString text = u"<IMAGE name=x PATH='~/a.png'>\n## Doc: file:///w/my%20doc.txt \n"
                         "##  notes: relative/ignored.md\n## again: /w/z.c\n<image path=\"/w/z.c\">"_s;
    EXPECT_EQ(
        extractCodexFilePaths(text), (QStringList{ QDir::homePath() + u"/a.png"_s, u"/w/my doc.txt"_s, u"/w/z.c"_s }));
}

TEST(CodexImageImport, DataURLHeaders)
{
    const auto extension = [](const char *url) {
        const auto decoded = decodeImageDataURL(url);
        return decoded ? decoded->fileExtension : u"-"_s;
    };
    EXPECT_EQ(extension("DATA:IMAGE/JPEG;BASE64,AAAA"), u"jpg"_s);
    EXPECT_EQ(extension("data:image/svg+xml;base64,AAAA"), u"svg"_s);
    EXPECT_EQ(extension("data:image/vnd.microsoft.icon;base64,AAAA"), u"ico"_s);
    EXPECT_EQ(extension("data:image/webp;base64,AAAA"), u"webp"_s);
    EXPECT_EQ(extension("data:image/x-weird;base64,AAAA"), u"png"_s);
    EXPECT_EQ(extension("data:image/;base64,AAAA"), u"png"_s);
    EXPECT_EQ(extension("data:image/png,AAAA"), u"-"_s);
    EXPECT_EQ(extension("data:text/plain;base64,AAAA"), u"-"_s);
    EXPECT_EQ(extension("data:image/png;base64"), u"-"_s);
    EXPECT_EQ(decodeImageDataURL("data:image/png;base64,AbC=")->base64Payload, "AbC=");
}

TEST(CodexImageImport, UniqueNonEmptyPaths)
{
    EXPECT_EQ(uniqueNonEmptyPaths({ u"b"_s, QString(), u"a"_s, u"b"_s, u""_s, u"c"_s, u"a"_s }),
        (QStringList{ u"b"_s, u"a"_s, u"c"_s }));
}
