#include "platform/qml_network_policy.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// What a QML engine may fetch: its own resources, data: URLs and files inside the application's
// own folders (links resolved first), nothing else.
TEST(QmlNetworkPolicy, AllowsOwnResourcesDataAndFilesInsideOwnFoldersOnly)
{
    const QString home = QFileInfo(TestEnvironment::scratchHome()).canonicalFilePath();
    const QString own = home + u"/app"_s;
    ASSERT_TRUE(QDir().mkpath(own + u"/icons"_s));
    ASSERT_TRUE(QDir().mkpath(home + u"/app-other"_s));
    TestEnvironment::writeFile(own + u"/icons/a.png"_s, "png");
    TestEnvironment::writeFile(home + u"/app-other/b.png"_s, "png");
    TestEnvironment::writeFile(home + u"/secret.txt"_s, "secret");
    ASSERT_TRUE(QFile::link(home + u"/secret.txt"_s, own + u"/icons/link.png"_s));
    const QStringList folders{ own };

    const struct {
        const char *name;
        QUrl url;
        bool allowed;
    } cases[] = {
        { "a resource", QUrl(u"qrc:/Corvane/Ui/Effects/Theme.qml"_s), true },
        { "a data URL", QUrl(u"data:image/png;base64,iVBORw0KGgo="_s), true },
        { "a file inside", QUrl::fromLocalFile(own + u"/icons/a.png"_s), true },
        { "a file beside the folder", QUrl::fromLocalFile(home + u"/app-other/b.png"_s), false },
        { "a file outside", QUrl::fromLocalFile(home + u"/secret.txt"_s), false },
        { "a way out through ..", QUrl::fromLocalFile(own + u"/icons/../../secret.txt"_s), false },
        { "a link out of the folder", QUrl::fromLocalFile(own + u"/icons/link.png"_s), false },
        { "a missing file", QUrl::fromLocalFile(own + u"/icons/missing.png"_s), false },
        { "a file on another host", QUrl(u"file://server"_s + own + u"/icons/a.png"_s), false },
        { "http", QUrl(u"http://127.0.0.1:9/leak.png"_s), false },
        { "https", QUrl(u"https://example.invalid/leak.png"_s), false },
        { "ftp", QUrl(u"ftp://example.invalid/leak.png"_s), false },
        { "a scheme of its own", QUrl(u"cv-file:///etc/passwd"_s), false },
        { "no scheme", QUrl(u"leak.png"_s), false },
    };
    for (const auto &test : cases)
        EXPECT_EQ(QmlNetworkPolicy::allows(test.url, folders), test.allowed) << test.name;
    EXPECT_FALSE(QmlNetworkPolicy::allows(QUrl::fromLocalFile(own + u"/icons/a.png"_s), {})) << "no own folder";
}
